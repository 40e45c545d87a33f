// Public and private chat on loopback: who receives a message and under which sender name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "services/chat/ChatMessages.h"
#include "services/chat/ChatServerAddon.h"
#include "services/database/DatabaseService.h"
#include "tests/services/LoopbackMaster.h"
#include "tests/services/TempFolder.h"

namespace trix {
namespace {

using test::LoopbackClient;
using test::LoopbackMaster;
using Public = LoopbackClient::PublicChat;
using Private = LoopbackClient::PrivateChat;

// Four clients share one server and one loop. Three become players, while stranger stays connected
// without logging in, so each test can also check who must receive nothing.
class ChatTest : public ::testing::Test {
 protected:
  // The login order sets the order of the player list: guest1, guest2, ann. The private chat cases
  // rely on guest1 standing before guest2. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    ann = Connect();
    guest1 = Connect();
    guest2 = Connect();
    stranger = Connect();
    // Two guests under one name, then ann with her account.
    ASSERT_EQ(guest1->GuestAndWait(), "ok");
    ASSERT_EQ(guest2->GuestAndWait(), "ok");
    DatabaseService::SetDatabaseFile(folder.File("database.s3db"));
    ASSERT_EQ(ann->RegisterAndWait("ann@x", "ann", "pw"), "ok");
    ASSERT_EQ(ann->LoginAndWait("ann", "pw"), "ok");
  }
  void TearDown() override { DatabaseService::SetDatabaseFile(""); }
  std::unique_ptr<LoopbackClient> Connect() {
    auto c = std::make_unique<LoopbackClient>(loop);
    EXPECT_TRUE(c->Connect(master.Port()));
    return c;
  }
  // ASSERT_TRUE returns from this helper only, so a failed sync marks the test as failed but the
  // caller's remaining checks still run.
  void SyncAll() {
    for (auto* c : {ann.get(), guest1.get(), guest2.get(), stranger.get()}) ASSERT_TRUE(c->Sync());
  }

  test::TempFolder folder;
  // Members are destroyed in reverse order: the clients go first, then master, then the loop they
  // were built on, and folder last. Keep loop above its users.
  Corvane::NetworkLoop loop;
  LoopbackMaster master{loop};
  std::unique_ptr<LoopbackClient> ann, guest1, guest2, stranger;
};

TEST_F(ChatTest, PublicMessageReachesEveryPlayerUnderTheSendersName) {
  // A forged sender is replaced by the server.
  ann->connection.client->Send(PublicChatTextType, SendPublicChatTextMessage{"Game", "mallory", "hello"});
  // Syncing all four clients, stranger included, gives a wrongly delivered message the chance to
  // arrive before the empty list is checked.
  SyncAll();
  const std::vector<Public> expected{{"Game", "ann", "hello"}};
  EXPECT_EQ(ann->publicChats, expected);
  EXPECT_EQ(guest1->publicChats, expected);
  EXPECT_EQ(guest2->publicChats, expected);
  EXPECT_TRUE(stranger->publicChats.empty()) << "not logged in: not a player";
}

TEST_F(ChatTest, PrivateMessageGoesToTheSenderAndTheFirstBearerOfTheName) {
  struct Case {
    const char* recipient;
    int annGets, guest1Gets, guest2Gets;
  };
  const Case cases[] = {
      {"Guest", 1, 1, 0},  // shared name: only the first guest in the list
      {"nobody", 1, 0, 0}, // back to the sender only
      {"ann", 2, 0, 0},    // to oneself: twice
      {"Ann", 1, 0, 0},    // names compare exactly
  };
  for (const auto& c : cases) {
    // Received messages pile up in these lists, so each case must start from empty ones for its
    // counts to hold.
    for (auto* client : {ann.get(), guest1.get(), guest2.get()}) client->privateChats.clear();
    ann->chat.SendPrivateChatMessage("Lobby", c.recipient, "psst");
    SyncAll();
    // The recipient is expected back exactly as typed, even when no player bears it, as with
    // "nobody".
    const Private sent{"Lobby", "ann", c.recipient, "psst"};
    // The parentheses build a vector of annGets equal messages: for recipient "ann" that is two
    // copies, one as sender and one as recipient. A count of 0 gives an empty vector, which checks
    // that nothing came.
    EXPECT_EQ(ann->privateChats, std::vector<Private>(c.annGets, sent)) << c.recipient;
    EXPECT_EQ(guest1->privateChats, std::vector<Private>(c.guest1Gets, sent)) << c.recipient;
    EXPECT_EQ(guest2->privateChats, std::vector<Private>(c.guest2Gets, sent)) << c.recipient;
  }
}

// The sender is checked too: without a player entry, not even its own copy comes back.
TEST_F(ChatTest, MessagesFromAConnectionWithoutAPlayerEntryReachNobody) {
  stranger->chat.SendPublicChatMessage("Lobby", "anyone?");
  stranger->chat.SendPrivateChatMessage("Lobby", "ann", "psst");
  SyncAll();
  for (auto* c : {ann.get(), guest1.get(), guest2.get(), stranger.get()}) {
    EXPECT_TRUE(c->publicChats.empty());
    EXPECT_TRUE(c->privateChats.empty());
  }
}

// On a game server the players come from the player-data messages.
TEST(GameServerChatTest, PlayersNamedByTheirPlayerDataChat) {
  Corvane::NetworkLoop loop;
  Corvane::BaseServer server(loop);
  server.Start();
  server.AddAddon(std::make_unique<ChatServerAddon>());
  // Port 0 lets the system pick a free port, which the clients then read from Port().
  ASSERT_TRUE(server.Server().Listen("127.0.0.1", 0));
  LoopbackClient a(loop), b(loop);
  ASSERT_TRUE(a.Connect(server.Server().Port()));
  ASSERT_TRUE(b.Connect(server.Server().Port()));
  a.connection.client->Send(Corvane::BaseServerNetworkProtocol::SendPlayerData,
                            Corvane::SendPlayerDataMessage{"ali", "Guest,1,"});
  b.connection.client->Send(Corvane::BaseServerNetworkProtocol::SendPlayerData,
                            Corvane::SendPlayerDataMessage{"badr", "Guest,2,"});
  // Both entries must exist before b speaks, since chat from a connection without one reaches
  // nobody and a would not yet count as a player.
  ASSERT_TRUE(test::PollUntil(loop, [&] { return server.players.size() == 2; }));
  b.chat.SendPublicChatMessage("Game", "salam");
  const std::vector<Public> expected{{"Game", "badr", "salam"}};
  ASSERT_TRUE(test::PollUntil(loop, [&] { return a.publicChats.size() == 1 && b.publicChats.size() == 1; }));
  EXPECT_EQ(a.publicChats, expected);
  EXPECT_EQ(b.publicChats, expected);
}

} // namespace
} // namespace trix
