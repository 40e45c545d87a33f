#include <gtest/gtest.h>

#include "net/core/BaseNetworkClient.h"
#include "net/core/ClientAddon.h"

namespace Corvane {
namespace {

class TwoConnections : public ClientAddonHost {
 public:
  explicit TwoConnections(NetworkLoop& loop)
      : master(std::make_unique<NetworkClient>(loop), "Anonymous"),
        game(std::make_unique<NetworkClient>(loop), "ali") {}
  BaseNetworkClient* MasterServerConnection() override { return &master; }
  BaseNetworkClient* GameServerConnection() override { return &game; }
  BaseNetworkClient master;
  BaseNetworkClient game;
};

class CountingAddon : public ClientAddon {
 public:
  void RegisterNetworkHandlers() override { ++registered; }
  void UnregisterNetworkHandlers() override { ++unregistered; }
  int registered = 0;
  int unregistered = 0;
};

TEST(ClientAddon, RegisterAddonBindsTheConnectionOfItsTypeThenRegistersHandlers) {
  NetworkLoop loop;
  TwoConnections host(loop);
  CountingAddon masterAddon, gameAddon;
  masterAddon.OnCreate(nullptr, &host);
  gameAddon.OnCreate(nullptr, &host);
  masterAddon.RegisterAddon(ClientAddonType::MasterServer);
  gameAddon.RegisterAddon(ClientAddonType::Game);
  EXPECT_EQ(masterAddon.networkClient, &host.master);
  EXPECT_EQ(gameAddon.networkClient, &host.game);
  EXPECT_EQ(gameAddon.type, ClientAddonType::Game);
  EXPECT_EQ(gameAddon.registered, 1);
  gameAddon.UnregisterAddon();
  EXPECT_EQ(gameAddon.unregistered, 1);
}

TEST(BaseNetworkClient, RegistersTheThreeLayerEventsOnItsConnection) {
  NetworkLoop loop;
  BaseNetworkClient client(std::make_unique<NetworkClient>(loop), "Anonymous");
  for (std::uint16_t type : {32, 33, 34}) EXPECT_TRUE(client.client->HasHandler(type)) << type;
}

} // namespace
} // namespace Corvane
