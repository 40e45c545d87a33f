// The base server: addons registering and hearing disconnects in order, enabling and disabling,
// the player list kept from player data, and logging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {
namespace {

using testing::RecordingConnection;

// Writes down what reaches it, under its name, into a shared journal.
class JournalAddon : public ServerAddon {
 public:
  // With msgType left at 0 the addon attaches no message handler and journals only its
  // registering, unregistering and lost connections.
  JournalAddon(std::string name, std::vector<std::string>& journal, std::uint16_t msgType = 0)
      : _name(std::move(name)), _journal(journal), _msgType(msgType) {}

  void OnDisconnectedFromBaseServer(const ConnectionPtr& connection) override {
    _journal.push_back(_name + " lost " + std::to_string(connection->ConnectionId()));
  }
  // The journal entry is written whether or not there is a message type, so the tests can see the
  // order of registration for both kinds of addon.
  void RegisterNetworkHandlers() override {
    _journal.push_back(_name + " registers");
    // The handler captures this, so it must be taken off again before the addon goes away;
    // UnregisterNetworkHandlers does that under the same condition.
    if (_msgType)
      Server().RegisterHandler(_msgType, [this](NetworkMessage&) { _journal.push_back(_name + " handles"); });
  }
  void UnregisterNetworkHandlers() override {
    _journal.push_back(_name + " unregisters");
    if (_msgType) Server().UnregisterHandler(_msgType);
  }

 private:
  std::string _name;
  // A reference, not a copy: all addons append to one list, which shows their order relative to
  // each other. The list must outlive them, as they still write to it while their server is
  // destroyed.
  std::vector<std::string>& _journal;
  std::uint16_t _msgType;
};

// Attaches two addons that share one journal. Only the first handles a message, type 160, so a
// "handles" entry can come from no other.
class TwoAddonServer : public BaseServer {
 public:
  TwoAddonServer(NetworkLoop& loop, std::vector<std::string>& journal) : BaseServer(loop), _journal(journal) {}
  void SetupDefaultAddons() override {
    AddAddon(std::make_unique<JournalAddon>("first", _journal, 160));
    AddAddon(std::make_unique<JournalAddon>("second", _journal));
  }

 private:
  std::vector<std::string>& _journal;
};

// Turns player data down, which leaves the server without a handler for that message while it
// still handles disconnects.
class MasterLikeServer : public BaseServer {
 public:
  using BaseServer::BaseServer;

 protected:
  bool AcceptsPlayerData() const override { return false; }
};

// Encodes the message into the bytes a handler receives, so the tests go through the real
// decoding.
std::vector<std::uint8_t> PlayerData(const std::string& username, const std::string& gameName) {
  NetworkWriter writer;
  writer.Record(SendPlayerDataMessage{username, gameName});
  return writer.Data();
}

// GoogleTest builds a new fixture for each test, so the journal starts empty. Servers are locals
// of the test bodies and are destroyed before the loop and the journal they refer to.
class BaseServerTest : public ::testing::Test {
 protected:
  NetworkLoop _loop;
  std::vector<std::string> _journal;
  std::shared_ptr<RecordingConnection> _a = std::make_shared<RecordingConnection>(1);
  std::shared_ptr<RecordingConnection> _b = std::make_shared<RecordingConnection>(2);
};

TEST_F(BaseServerTest, AddonsRegisterOnAttachAndHearDisconnectsInAttachmentOrder) {
  TwoAddonServer server(_loop, _journal);
  server.Start();
  EXPECT_EQ(_journal, (std::vector<std::string>{"first registers", "second registers"}));
  // Drops the registration entries, so that the next comparison sees only what the disconnect
  // caused.
  _journal.clear();

  // _a never identified itself; every addon must hear of it anyway.
  server.Server().Dispatch(NetworkMessageType::Disconnected, _a);
  EXPECT_EQ(_journal, (std::vector<std::string>{"first lost 1", "second lost 1"}));
}

TEST_F(BaseServerTest, DisabledAddonHandlesNothingUntilReEnabled) {
  TwoAddonServer server(_loop, _journal);
  server.Start();
  // Both addons are of this type; the expected entries below show that the lookup gives the one
  // attached first.
  auto& first = *server.GetAddon<JournalAddon>();
  _journal.clear();
  first.SetEnabled(false);
  // Sent while the addon is disabled. It leaves no trace, so two dispatches yield a single "first
  // handles" below.
  server.Server().Dispatch(160, _a);
  first.SetEnabled(true);
  server.Server().Dispatch(160, _a);
  EXPECT_EQ(_journal, (std::vector<std::string>{"first unregisters", "first registers", "first handles"}));
}

TEST_F(BaseServerTest, DestroyedServerDisablesItsAddonsLastFirst) {
  {
    // The inner scope makes the destructor run before the check. Clearing the journal just ahead
    // of it leaves only the entries made by the destruction.
    TwoAddonServer server(_loop, _journal);
    server.Start();
    _journal.clear();
  }
  EXPECT_EQ(_journal, (std::vector<std::string>{"second unregisters", "first unregisters"}));
}

TEST_F(BaseServerTest, PlayerDataAddsOnceThenRenamesAndDisconnectRemoves) {
  BaseServer server(_loop);
  server.Start();
  auto& network = server.Server();
  network.Dispatch(BaseServerNetworkProtocol::SendPlayerData, _a, PlayerData("ali", "Guest,1,"));
  network.Dispatch(BaseServerNetworkProtocol::SendPlayerData, _b, PlayerData("badr", "Guest,2,"));
  // A player is recognised by the connection: this third message comes from _a again, so it
  // renames the first entry and the count stays at 2.
  network.Dispatch(BaseServerNetworkProtocol::SendPlayerData, _a, PlayerData("ali2", "Guest,1,"));
  ASSERT_EQ(server.players.size(), 2u);
  EXPECT_EQ(server.players[0].connection, _a);
  EXPECT_EQ(server.players[0].name, "ali2");
  EXPECT_EQ(server.players[1].name, "badr");

  network.Dispatch(NetworkMessageType::Disconnected, _a);
  ASSERT_EQ(server.players.size(), 1u);
  // Removing the first player moves badr from index 1 to index 0.
  EXPECT_EQ(server.players[0].name, "badr");
  server.RemovePlayer(_a); // unknown now: nothing happens
  EXPECT_EQ(server.players.size(), 1u);
}

TEST_F(BaseServerTest, UnreadablePlayerDataChangesNothing) {
  BaseServer server(_loop);
  server.Start();
  const auto whole = PlayerData("ali", "Guest,1,");
  // One byte short of a whole message, so reading it fails at the end, after the first field could
  // be read. Even then no half-filled player may appear.
  server.Server().Dispatch(BaseServerNetworkProtocol::SendPlayerData, _a,
                           std::span<const std::uint8_t>(whole.data(), whole.size() - 1));
  EXPECT_TRUE(server.players.empty());
}

TEST_F(BaseServerTest, MasterLikeServerIgnoresPlayerData) {
  MasterLikeServer server(_loop);
  server.Start();
  // Dispatch returns false when no handler takes the message, which tells a missing handler apart
  // from one that ran and ignored the data.
  EXPECT_FALSE(server.Server().Dispatch(BaseServerNetworkProtocol::SendPlayerData, _a, PlayerData("ali", "x")));
  EXPECT_TRUE(server.players.empty());
  EXPECT_TRUE(server.Server().HasHandler(NetworkMessageType::Disconnected));
}

TEST_F(BaseServerTest, LogGoesToTheLoggerOnlyWhenThereIsOne) {
  BaseServer server(_loop);
  // With no logger set this call must simply return; the check below that the file holds "kept"
  // concerns only what comes after SetLogger.
  server.Log(LogLevel::Error, "dropped without a logger");
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto path =
      std::filesystem::temp_directory_path() / ("trix-baseserver-" + std::to_string(::getpid())) / "server.log";
  // A folder left by an earlier process with the same id would add old lines to the log, so it
  // goes before the logger opens its file.
  std::filesystem::remove_all(path.parent_path());
  server.SetLogger(std::make_unique<Logger>(LogLevel::Error, path.string()));
  server.Log(LogLevel::Verbose, "too detailed");
  server.Log(LogLevel::Error, "kept");
  // The server and its logger are still alive here, so the entry has to reach the file as it is
  // logged, not when the logger closes.
  std::ifstream file(path);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("] kept\n"), std::string::npos);
  EXPECT_EQ(all.find("too detailed"), std::string::npos);
  std::filesystem::remove_all(path.parent_path());
}

} // namespace
} // namespace Corvane
