// Client addons: binding to the connection of their kind, the three connection events, and the
// order of the virtual hook and the callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/core/BaseNetworkClient.h"
#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {
namespace {

// Checks client addons and the client connections they hang on without any server: events are
// dispatched by hand on the NetworkClient inside a BaseNetworkClient, and the results are read
// straight afterwards. This host owns two connections and hands out pointers to them, from which
// RegisterAddon picks by addon type. The later tests use single connections and journals to fix
// the order in which the virtual hook, the callback and the attached loss handlers run.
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

// Counts the calls instead of attaching handlers, so the test can tell that binding and releasing
// each reached the hook exactly once.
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
  // OnCreate comes before RegisterAddon because it supplies the host that the connection is then
  // taken from.
  masterAddon.OnCreate(nullptr, &host);
  gameAddon.OnCreate(nullptr, &host);
  masterAddon.RegisterAddon(ClientAddonType::MasterServer);
  gameAddon.RegisterAddon(ClientAddonType::Game);
  // Compares addresses: the addon must hold the host's own connection object, so the host has to
  // outlive its addons' use of it.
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
  // The plain numbers pin down the message types themselves; the next test relies on 32 being the
  // connected event and 33 the disconnected one.
  for (std::uint16_t type : {32, 33, 34}) EXPECT_TRUE(client.client->HasHandler(type)) << type;
}

// The callback that runs is the one in place once the virtual has returned.
TEST(BaseNetworkClient, EventRunsTheVirtualThenTheCallbackItLeftInPlace) {
  // Each override notes its own name and then calls rewire, which may change the callback while
  // the event is still being handled.
  struct Rewiring : BaseNetworkClient {
    explicit Rewiring(NetworkLoop& loop) : BaseNetworkClient(std::make_unique<NetworkClient>(loop), "ali") {}
    void OnConnected() override {
      journal.push_back("OnConnected");
      rewire();
    }
    void OnDisconnected() override {
      journal.push_back("OnDisconnected");
      rewire();
    }
    std::vector<std::string> journal;
    // Starts as a function that does nothing, because calling an empty std::function throws.
    std::function<void()> rewire = [] {};
  };
  enum class Change { Keep, Replace, Clear };
  struct Case {
    std::uint16_t event;
    Change change;
    std::vector<std::string> journal;
  };
  // Two events with three changes each. For 32 with Replace, "old" is installed, OnConnected is
  // noted, rewire swaps the callback, and "new" is what runs; a callback fetched before the
  // virtual would have given "old".
  const std::vector<Case> cases = {
      {32, Change::Keep, {"OnConnected", "old"}},
      {32, Change::Replace, {"OnConnected", "new"}},
      {32, Change::Clear, {"OnConnected"}},
      {33, Change::Keep, {"OnDisconnected", "old"}},
      {33, Change::Replace, {"OnDisconnected", "new"}},
      {33, Change::Clear, {"OnDisconnected"}},
  };
  NetworkLoop loop;
  for (const auto& c : cases) {
    // A new client for each case, so that neither journal entries nor callbacks carry over.
    Rewiring client(loop);
    // A reference to the client's own member, so that assigning through it inside rewire changes
    // what the running event will call next.
    auto& callback = c.event == 32 ? client.onConnected : client.onDisconnected;
    callback = [&] { client.journal.push_back("old"); };
    client.rewire = [&] {
      if (c.change == Change::Replace) callback = [&] { client.journal.push_back("new"); };
      // An emptied callback must be skipped, leaving the hook's name as the only entry.
      if (c.change == Change::Clear) callback = nullptr;
    };
    client.client->Dispatch(c.event, nullptr);
    EXPECT_EQ(client.journal, c.journal) << "event " << c.event << " change " << static_cast<int>(c.change);
  }
}

// Handlers attached to a connection's loss by their owners: after the callback, in the order
// attached; attaching again under an owner replaces its handler in place; a detached one is
// not run; the connected event runs none of them.
TEST(BaseNetworkClient, LossHandlersRunByOwnerAfterTheCallback) {
  NetworkLoop loop;
  BaseNetworkClient client(std::make_unique<NetworkClient>(loop), "Anonymous");
  std::vector<std::string> journal;
  // Only the addresses of these variables matter: each serves as the distinct key of one owner.
  int lobby = 0, entry = 0, table = 0;
  client.onDisconnected = [&] { journal.push_back("callback"); };
  client.AttachDisconnected(&lobby, [&] { journal.push_back("lobby"); });
  client.AttachDisconnected(&entry, [&] { journal.push_back("entry"); });
  client.AttachDisconnected(&table, [&] { journal.push_back("table"); });
  // The list goes from lobby, entry, table to "lobby again", entry, table, and after the detach to
  // "lobby again", table. Had the second attach been appended, "table" would come first below.
  client.AttachDisconnected(&lobby, [&] { journal.push_back("lobby again"); });
  client.DetachDisconnected(&entry);
  EXPECT_TRUE(client.HasDisconnectedHandler(&lobby));
  EXPECT_FALSE(client.HasDisconnectedHandler(&entry));
  // Sent before the loss, while the journal is empty, so any handler wrongly run by the connected
  // event would show at once.
  client.client->Dispatch(NetworkMessageType::Connected, nullptr);
  EXPECT_TRUE(journal.empty());
  client.client->Dispatch(NetworkMessageType::Disconnected, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"callback", "lobby again", "table"}));
}

} // namespace
} // namespace Corvane
