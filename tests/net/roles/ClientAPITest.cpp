// The client facade: player information, joining and losing game servers, addon lookup and
// forwarding, and the master connection's callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RolesTestSupport.h"
#include "engine/core/Preferences.h"
#include "match/ClientTrixAddon.h"
#include "match/TrixClientAPI.h"
#include "net/client/ClientAPI.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/BaseServer.h"
#include "net/rooms/GameRoomsClientAddon.h"
#include "net/transport/NetworkMessageType.h"
#include "services/auth/AuthenticationClientAddon.h"
#include "services/chat/ChatClientAddon.h"
#include "services/properties/DatabaseClientAddon.h"

namespace Corvane {
namespace {

using testing::FreePort;
using testing::PollUntil;

// A game server stand-in that records the player information it receives.
class RecordingServer : public BaseServer {
 public:
  using BaseServer::BaseServer;
  struct Entry {
    int connectionId;
    std::string username;
    std::string gameName;
  };
  // The entry is noted before the base class handles the player, so it is kept whatever the base
  // does with the connection.
  void AddPlayer(const ConnectionPtr& connection, const std::string& username, const std::string& gameName) override {
    entries.push_back({connection->ConnectionId(), username, gameName});
    BaseServer::AddPlayer(connection, username, gameName);
  }
  void OnDisconnected(NetworkMessage& message) override {
    // The id is taken before the base class does its own cleanup of the connection.
    lost.push_back(message.connection->ConnectionId());
    BaseServer::OnDisconnected(message);
  }
  std::vector<Entry> entries;
  std::vector<int> lost;
};

// The tag tells one probe from another in a test, while lookups go by type and connection kind
// only.
class Probe : public ClientAddon {
 public:
  explicit Probe(std::string tag = "") : tag(std::move(tag)) {}
  std::string tag;
  void UnregisterNetworkHandlers() override { ++unregistered; }
  int unregistered = 0;
};
// A second addon type that no test attaches, so looking it up must give null even when probes are
// present.
class OtherProbe : public ClientAddon {};

// It is an addon and also implements the authentication operations, which is how the facade can
// find it and forward to it. Login succeeds and LoginAsGuest fails, both from inside the call, so
// the test can check results without polling. Register only notes its arguments and calls nothing
// back.
class FakeAuthentication : public ClientAddon, public AuthenticationClientOperations {
 public:
  void Login(const std::string& username, const std::string& password, SuccessCallback onSuccess,
             LoginErrorCallback) override {
    calls.push_back("login " + username + " " + password);
    onSuccess();
  }
  void LoginAsGuest(SuccessCallback, LoginErrorCallback onError) override {
    calls.push_back("guest");
    onError(LoginError::ServerFull);
  }
  void Register(const std::string& email, const std::string& username, const std::string& password, SuccessCallback,
                RegistrationErrorCallback) override {
    calls.push_back("register " + email + " " + username + " " + password);
  }
  std::vector<std::string> calls;
};

// Attaches a Probe to every new game server connection, as the game's facade does.
class ProbingClientAPI : public ClientAPI {
 public:
  using ClientAPI::ClientAPI;
  // The facade calls this while joining, so a new probe is added for each game server connection.
  void SetupDefaultGameClientAddons() override { AddAddon(std::make_unique<Probe>("game"), ClientAddonType::Game); }
};

class ClientApiTest : public ::testing::Test {
 protected:
  // The server must listen before a test joins. The facade is started here as well, so its master
  // client exists even though nothing connects to a master server.
  void SetUp() override {
    server.Start();
    ASSERT_TRUE(server.Server().Listen("127.0.0.1", port));
    api.Start();
  }

  // True means that the client side is connected. The server learns of the player a little later,
  // from a message, so tests go on polling until its entry shows up.
  bool Join(std::function<void()> onConnected = {}) {
    bool up = false;
    api.JoinGameServer("127.0.0.1", port, [&up, onConnected] {
      up = true;
      if (onConnected) onConnected();
    });
    return PollUntil(loop, [&] { return up; });
  }

  // The loop is declared first because the server and the facade are built on it; members are
  // destroyed in reverse order, so it also outlives them both.
  NetworkLoop loop;
  int port = FreePort();
  RecordingServer server{loop};
  ProbingClientAPI api{loop};
};

TEST_F(ClientApiTest, PlayerInformationCarriesTheAvatarPreferencesOrTheirDefaults) {
  ASSERT_TRUE(Join());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.entries.size() == 1; }));
  EXPECT_EQ(server.entries[0].username, "Anonymous");
  // Without preferences the name is "Guest" and the avatar index is one of 0 to 4. regex_match
  // needs the whole string to fit, including the comma at the end.
  EXPECT_TRUE(std::regex_match(server.entries[0].gameName, std::regex("Guest,[0-4],"))) << server.entries[0].gameName;

  testing::TemporaryFolder folder;
  engine::Preferences preferences(folder.Path() / "preferences.toml");
  preferences.SetString("AvatarName", "Zed");
  // 7 lies outside the 0 to 4 of the default, so it can only have come from the preferences.
  preferences.SetInt("AvatarIndex", 7);
  api.SetPreferences(&preferences);
  // The username is taken from the master client and the avatar from the preferences; the two
  // sources are independent.
  api.GetMasterServerClient()->username = "carol";
  ASSERT_TRUE(Join());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.entries.size() == 2; }));
  EXPECT_EQ(server.entries[1].username, "carol");
  EXPECT_EQ(server.entries[1].gameName, "Zed,7,");
}

// A second join drops the first connection before the new one is made; the addon bound to
// the old connection still points at a live (disconnected) object.
TEST_F(ClientApiTest, JoiningAgainDisconnectsTheCurrentGameServerFirst) {
  ASSERT_TRUE(Join());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.entries.size() == 1; }));
  // Kept only to compare addresses; the state of the old connection is read through the addon
  // further down.
  GameClient* first = api.GetGameClient();
  Probe* firstProbe = api.GetGameClientAddon<Probe>();
  ASSERT_NE(firstProbe, nullptr);
  EXPECT_EQ(firstProbe->networkClient, first);

  ASSERT_TRUE(Join());
  // The new player and the loss of the old one are waited for together, as the test relies on no
  // order between them.
  ASSERT_TRUE(PollUntil(loop, [&] { return server.entries.size() == 2 && server.lost.size() == 1; }));
  EXPECT_EQ(server.lost[0], server.entries[0].connectionId);
  EXPECT_NE(server.entries[1].connectionId, server.entries[0].connectionId);
  EXPECT_EQ(server.players.size(), 1u);
  EXPECT_FALSE(firstProbe->networkClient->client->IsConnected());
  // Sending on the dropped connection must report false and not fail harder, since an old addon
  // may still try it.
  EXPECT_FALSE(firstProbe->networkClient->client->Send(160));
  // The first attached game addon is still the old one; the new one is bound to the new connection.
  EXPECT_EQ(api.GetGameClientAddon<Probe>(), firstProbe);
  // New addons go to the end of the list, so the last one belongs to the latest join.
  EXPECT_EQ(api.Addons().back()->networkClient, api.GetGameClient());
}

TEST_F(ClientApiTest, LostGameServerConnectionLeavesNoGameClient) {
  ASSERT_TRUE(Join());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.entries.size() == 1; }));
  // The server ends the connection here, so the client learns of it only through the loop, and its
  // game client becomes null after some polling.
  server.Server().Connections().front()->Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return api.GetGameClient() == nullptr; }));
  // The addon outlives the loss and keeps a client object that it can still call; the pointer
  // inside it must not be left dangling.
  Probe* probe = api.GetGameClientAddon<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(probe->networkClient->client->Send(160));
  // A later join works as the first one did.
  ASSERT_TRUE(Join());
}

TEST(ClientApi, AddonLookupTakesTheFirstOfTheKindOnTheRightConnection) {
  NetworkLoop loop;
  ClientAPI api(loop);
  api.Start();
  // Start has already made the master client, so a master addon is bound as soon as it is added. A
  // game addon has to wait for a join.
  auto& masterOne = api.AddAddon(std::make_unique<Probe>("one"), ClientAddonType::MasterServer);
  auto& game = api.AddAddon(std::make_unique<Probe>("game"), ClientAddonType::Game);
  api.AddAddon(std::make_unique<Probe>("two"), ClientAddonType::MasterServer);
  EXPECT_EQ(masterOne.networkClient, api.GetMasterServerClient());
  EXPECT_EQ(game.networkClient, nullptr); // no game server joined yet
  // Both "one" and "two" fit; the one added first wins.
  EXPECT_EQ(api.GetMasterServerClientAddon<Probe>(), &masterOne);
  EXPECT_EQ(api.GetGameClientAddon<Probe>(), &game);
  EXPECT_EQ(api.GetMasterServerClientAddon<OtherProbe>(), nullptr);
  // The lookup also takes an interface that is no addon type itself, and gives null as neither
  // kind of probe implements it.
  EXPECT_EQ(api.GetMasterServerClientAddon<AuthenticationClientOperations>(), nullptr);

  // Both master probes go in this one call, while the game probe of the same type stays because
  // its connection kind differs.
  api.RemoveAddons<Probe>(ClientAddonType::MasterServer);
  EXPECT_EQ(api.GetMasterServerClientAddon<Probe>(), nullptr);
  EXPECT_EQ(api.GetGameClientAddon<Probe>(), &game);
}

TEST(ClientApi, ForwardingReachesTheAddonOrDoesNothing) {
  NetworkLoop loop;
  ClientAPI api(loop);
  api.Start();
  // With no addon attached, a call is dropped in silence: neither the success nor the error
  // callback runs, and the property getters don't hand back their default value either.
  int callbacks = 0;
  api.Login(
      "u", "p", [&] { ++callbacks; }, [&](LoginError) { ++callbacks; });
  api.LoginAsGuest([&] { ++callbacks; }, [&](LoginError) { ++callbacks; });
  api.GetIntProperty("coins", 3, [&](int) { ++callbacks; });
  api.GetStringProperty("title", "", [&](const std::string&) { ++callbacks; });
  EXPECT_EQ(callbacks, 0);

  auto& auth = api.AddAddon(std::make_unique<FakeAuthentication>(), ClientAddonType::MasterServer);
  std::vector<LoginError> errors;
  api.Login(
      "dana", "secret", [&] { ++callbacks; }, [&](LoginError e) { errors.push_back(e); });
  api.LoginAsGuest([&] { ++callbacks; }, [&](LoginError e) { errors.push_back(e); });
  // The empty callbacks are fine here because the fake never calls them.
  api.Register("d@x", "dana", "pw", {}, {});
  EXPECT_EQ(auth.calls, (std::vector<std::string>{"login dana secret", "guest", "register d@x dana pw"}));
  // The single count is the successful login. The guest login reports through its error callback,
  // which fills the errors list and leaves this counter alone.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(errors, std::vector<LoginError>{LoginError::ServerFull});
}

TEST(ClientApi, MasterConnectionCallbacksRunOnConnectAndLoss) {
  NetworkLoop loop;
  NetworkServer master(loop);
  ASSERT_TRUE(master.Listen("127.0.0.1", 0));
  ClientAPI api(loop);
  // The address is set before Start and the port is read after Listen, since port 0 leaves the
  // choice to the system.
  api.masterServerIp = "127.0.0.1";
  api.masterServerPort = master.Port();
  api.Start();
  EXPECT_EQ(api.GetMasterServerClient()->username, "Anonymous");
  int up = 0, down = 0;
  api.ConnectToMasterServer([&] { ++up; }, [&] { ++down; });
  EXPECT_EQ(up, 0); // never from inside the call
  // Both ends are waited for: the client may be up before the server lists the connection, and
  // front() on an empty list is undefined.
  ASSERT_TRUE(PollUntil(loop, [&] { return up == 1 && !master.Connections().empty(); }));
  master.Connections().front()->Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return down == 1; }));
  // The loss must run the second callback alone and not report a connect again.
  EXPECT_EQ(up, 1);
}

// The game's facade: the master addons in their order, and on every join the game chat of
// the previous game server connection is replaced, never the master chat.
TEST(TrixClientApi, AttachesTheGameAddonsAndReplacesTheGameChatOnEveryJoin) {
  NetworkLoop loop;
  trix::TrixClientAPI api(loop);
  api.Start();
  // This is a reference to the facade's own list. The first checks fix its order: authentication,
  // rooms, chat, database.
  const auto& addons = api.Addons();
  ASSERT_EQ(addons.size(), 4u);
  EXPECT_NE(dynamic_cast<trix::AuthenticationClientAddon*>(addons[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<GameRoomsClientAddon*>(addons[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<trix::ChatClientAddon*>(addons[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<trix::DatabaseClientAddon*>(addons[3].get()), nullptr);
  for (const auto& addon : addons) {
    EXPECT_EQ(addon->type, ClientAddonType::MasterServer);
    EXPECT_EQ(addon->networkClient, api.GetMasterServerClient());
  }
  // The pointer is kept to prove later that the very same master chat survives the joins.
  auto* masterChat = api.GetMasterServerClientAddon<trix::ChatClientAddon>();
  ASSERT_NE(masterChat, nullptr);
  EXPECT_EQ(api.GetGameClientAddon<trix::ChatClientAddon>(), nullptr);

  for (int join = 0; join < 2; ++join) {
    // The loop is never polled in this test, so no connection is completed. What is checked below
    // is what JoinGameServer sets up within the call itself.
    api.JoinGameServer("127.0.0.1", FreePort(), {});
    int gameChats = 0;
    for (const auto& addon : api.Addons()) {
      if (addon->type == ClientAddonType::Game && dynamic_cast<trix::ChatClientAddon*>(addon.get())) ++gameChats;
    }
    // The second round is the one that matters: one chat left over from the first join would make
    // this 2.
    EXPECT_EQ(gameChats, 1) << "join " << join;
    // The match addon of the previous connection goes with it: the table finds the current one.
    int matchAddons = 0;
    // The comparison adds 1 for each match addon and 0 for anything else.
    for (const auto& addon : api.Addons()) matchAddons += dynamic_cast<trix::ClientTrixAddon*>(addon.get()) != nullptr;
    EXPECT_EQ(matchAddons, 1) << "join " << join;
    ASSERT_NE(api.GetGameClientAddon<trix::ClientTrixAddon>(), nullptr);
    // One addon is not enough, it must also be the new one: bound to the client of this join and
    // not to the previous one.
    EXPECT_EQ(api.GetGameClientAddon<trix::ClientTrixAddon>()->networkClient, api.GetGameClient());
    auto* gameChat = api.GetGameClientAddon<trix::ChatClientAddon>();
    ASSERT_NE(gameChat, nullptr);
    EXPECT_EQ(gameChat->networkClient, api.GetGameClient());
    // Master and game chat have the same type and differ only in their connection kind, so a
    // removal by type alone would take this one too.
    EXPECT_EQ(api.GetMasterServerClientAddon<trix::ChatClientAddon>(), masterChat);
  }
}

} // namespace
} // namespace Corvane
