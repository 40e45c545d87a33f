#pragma once
// A real master server in the test process, with the services addons attached
// in the master's order, listening on a free loopback port; and client
// connections to it carrying the master-kind client addons. Everything runs on
// the test's own network loop; waits are bounded.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/ClientAddon.h"
#include "net/roles/MasterServer.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkLoop.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/chat/ChatClientAddon.h"
#include "services/chat/ChatServerAddon.h"
#include "services/properties/DatabaseClientAddon.h"
#include "services/properties/DatabaseMasterServerAddon.h"
#include "tests/support/PollUntil.h"

namespace trix::test {

using Corvane::testing::PollUntil;

inline Corvane::MasterServerSettings LoopbackSettings() {
  Corvane::MasterServerSettings settings;
  settings.port = 0; // any free port
  settings.guestName = "Guest";
  return settings;
}

class LoopbackMaster {
 public:
  explicit LoopbackMaster(Corvane::NetworkLoop& loop, Corvane::MasterServerSettings settings = LoopbackSettings())
      : server(mainLoop, settings, Addons(settings), loop) {
    server.Start();
  }

  int Port() const { return server.Server().Port(); }
  std::vector<std::string> PlayerNames() const {
    std::vector<std::string> names;
    for (const auto& p : server.players) names.push_back(p.name);
    return names;
  }

  engine::ManualClock clock;
  engine::MainLoop mainLoop{clock};
  Corvane::MasterServer server;

 private:
  static Corvane::ServerAddonFactories Addons(const Corvane::MasterServerSettings& settings) {
    const auto auth = AuthenticationServerAddon::Settings::From(settings);
    return {
        [auth] { return std::make_unique<AuthenticationServerAddon>(auth); },
        [] { return std::make_unique<ChatServerAddon>(); },
        [] { return std::make_unique<DatabaseMasterServerAddon>(); },
    };
  }
};

// One client connection with the master-kind addons of the client facade.
class LoopbackClient : public Corvane::ClientAddonHost {
 public:
  struct PublicChat {
    std::string channel, sender, text;
    bool operator==(const PublicChat&) const = default;
  };
  struct PrivateChat {
    std::string channel, sender, recipient, text;
    bool operator==(const PrivateChat&) const = default;
  };

  explicit LoopbackClient(Corvane::NetworkLoop& loop)
      : _loop(loop), connection(std::make_unique<Corvane::NetworkClient>(loop), "Anonymous") {
    connection.onConnected = [this] { connected = true; };
    connection.onDisconnected = [this] { connected = false; };
    for (Corvane::ClientAddon* addon : Addons()) {
      addon->OnCreate(nullptr, this);
      addon->RegisterAddon(Corvane::ClientAddonType::MasterServer);
    }
    chat.onReceivedPublicChatText = [this](const std::string& c, const std::string& s, const std::string& t) {
      publicChats.push_back({c, s, t});
    };
    chat.onReceivedPrivateChatText = [this](const std::string& c, const std::string& s, const std::string& r,
                                            const std::string& t) {
      privateChats.push_back({c, s, r, t});
    };
  }
  ~LoopbackClient() override {
    for (Corvane::ClientAddon* addon : Addons()) addon->UnregisterAddon();
  }

  Corvane::BaseNetworkClient* MasterServerConnection() override { return &connection; }
  Corvane::BaseNetworkClient* GameServerConnection() override { return nullptr; }

  bool Connect(int port) {
    connection.client->Connect("127.0.0.1", port);
    return PollUntil(_loop, [this] { return connected; });
  }

  // Login or guest entry and its outcome: "ok" or the error code in decimal.
  std::string LoginAndWait(const std::string& username, const std::string& password) {
    std::string outcome;
    auth.Login(
        username, password, [&] { outcome = "ok"; },
        [&](LoginError e) { outcome = std::to_string(static_cast<int>(e)); });
    PollUntil(_loop, [&] { return !outcome.empty(); });
    return outcome;
  }
  std::string GuestAndWait() {
    std::string outcome;
    auth.LoginAsGuest([&] { outcome = "ok"; }, [&](LoginError e) { outcome = std::to_string(static_cast<int>(e)); });
    PollUntil(_loop, [&] { return !outcome.empty(); });
    return outcome;
  }
  std::string RegisterAndWait(const std::string& email, const std::string& username, const std::string& password) {
    std::string outcome;
    auth.Register(
        email, username, password, [&] { outcome = "ok"; },
        [&](RegistrationError e) { outcome = std::to_string(static_cast<int>(e)); });
    PollUntil(_loop, [&] { return !outcome.empty(); });
    return outcome;
  }

  // A round trip on this connection (a registration refused before the database,
  // so nothing changes): everything the server sent before has arrived after it.
  bool Sync() { return RegisterAndWait("", "", "") == "1"; }

  Corvane::NetworkLoop& _loop;
  Corvane::BaseNetworkClient connection;
  AuthenticationClientAddon auth;
  ChatClientAddon chat;
  DatabaseClientAddon properties;
  bool connected = false;
  std::vector<PublicChat> publicChats;
  std::vector<PrivateChat> privateChats;

 private:
  std::vector<Corvane::ClientAddon*> Addons() { return {&auth, &chat, &properties}; }
};

} // namespace trix::test
