// Authentication end to end on loopback: registration rules, login, refusals and their codes,
// names freed on disconnect, guests, and database faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "net/core/BaseServer.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/database/DatabaseService.h"
#include "tests/services/LoopbackMaster.h"
#include "tests/services/TempFolder.h"

namespace trix {
namespace {

using test::LoopbackClient;
using test::LoopbackMaster;
using test::LoopbackSettings;

std::string Code(LoginError e) { return std::to_string(static_cast<int>(e)); }
std::string Code(RegistrationError e) { return std::to_string(static_cast<int>(e)); }

TEST(AuthenticationAdmissionTest, FirstMatchingRuleDecides) {
  Corvane::NetworkLoop loop;
  Corvane::BaseServer server(loop);
  auto& addon = server.AddAddon(std::make_unique<AuthenticationServerAddon>());
  using Settings = AuthenticationServerAddon::Settings;
  const Settings open{true, false, 0, "Guest"};
  const Settings noGuests{false, false, 0, "Guest"};
  const Settings limitZero{true, true, 0, "Guest"};
  const Settings limitTwo{false, true, 2, "Guest"};
  struct Case {
    const char* what;
    Settings settings;
    std::vector<std::string> players;
    bool guest;
    std::string username;
    std::optional<LoginError> refusal;
  };
  const std::vector<Case> cases = {
      {"new name", open, {"ann"}, false, "bob", {}},
      {"name present", open, {"ann"}, false, "ann", LoginError::UserAlreadyLoggedIn},
      {"name differs in case", open, {"ann"}, false, "Ann", {}},
      {"guests share the name", open, {"Guest", "Guest"}, true, "", {}},
      {"named login as the guest name", open, {"Guest"}, false, "Guest", LoginError::UserAlreadyLoggedIn},
      {"guests not allowed", noGuests, {}, true, "", LoginError::AuthenticationRequired},
      {"named login without guests", noGuests, {}, false, "ann", {}},
      {"limit 0 refuses all", limitZero, {}, false, "ann", LoginError::ServerFull},
      {"limit 0, guest", limitZero, {}, true, "", LoginError::ServerFull},
      {"limit 0, name present", limitZero, {"ann"}, false, "ann", LoginError::UserAlreadyLoggedIn},
      {"limit counts guests", limitTwo, {"ann", "Guest"}, false, "bob", LoginError::ServerFull},
      {"full before guests refused", limitTwo, {"ann", "bob"}, true, "", LoginError::ServerFull},
      {"below the limit, guests refused", limitTwo, {"ann"}, true, "", LoginError::AuthenticationRequired},
      {"below the limit", limitTwo, {"ann"}, false, "bob", {}},
      {"limit off ignores maxPlayers", Settings{true, false, 1, "Guest"}, {"a", "b", "c"}, false, "d", {}},
  };
  for (const auto& c : cases) {
    addon.settings = c.settings;
    server.players.clear();
    for (const auto& name : c.players) server.players.push_back({nullptr, name});
    const auto response = addon.IsJoinAllowed({c.guest, c.username, "whatever"});
    EXPECT_EQ(response.success, !c.refusal) << c.what;
    EXPECT_EQ(response.error, c.refusal.value_or(static_cast<LoginError>(0))) << c.what;
  }
}

class AuthenticationTest : public ::testing::Test {
 protected:
  void SetUp() override { DatabaseService::SetDatabaseFile(folder.File("database.s3db")); }
  void TearDown() override { DatabaseService::SetDatabaseFile(""); }

  std::unique_ptr<LoopbackClient> Connected(LoopbackMaster& master) {
    auto client = std::make_unique<LoopbackClient>(loop);
    EXPECT_TRUE(client->Connect(master.Port()));
    return client;
  }

  test::TempFolder folder;
  Corvane::NetworkLoop loop;
};

TEST_F(AuthenticationTest, RegisterThenLogInWithTheNameAsTyped) {
  LoopbackMaster master(loop);
  auto client = Connected(master);
  ASSERT_EQ(client->RegisterAndWait("ann@x", "Ann Lee", "pw"), "ok");
  EXPECT_EQ(client->connection.username, "Anonymous") << "registration does not log in";
  EXPECT_TRUE(master.PlayerNames().empty());

  ASSERT_EQ(client->LoginAndWait("Ann Lee", "pw"), "ok");
  EXPECT_EQ(client->connection.username, "Ann Lee");
  EXPECT_EQ(master.PlayerNames(), std::vector<std::string>{"Ann Lee"});
}

// Every error code reaches the client as it was produced.
TEST_F(AuthenticationTest, EveryRefusalReachesTheClientWithItsCode) {
  auto settings = LoopbackSettings();
  settings.allowGuests = false;
  settings.playerLimit = true;
  settings.maxPlayers = 2;
  LoopbackMaster master(loop, settings);
  auto client = Connected(master);
  auto other = Connected(master);
  ASSERT_EQ(client->RegisterAndWait("ann@x", "ann", "pw"), "ok");
  ASSERT_EQ(client->RegisterAndWait("bob@x", "bob", "pw"), "ok");

  struct Registration {
    const char *email, *username, *password;
    RegistrationError error;
  };
  for (const auto& r : std::vector<Registration>{
           {" ", "u", "p", RegistrationError::MissingEmailAddress},
           {"e@x", "", "p", RegistrationError::MissingUsername},
           {"e@x", "u", "", RegistrationError::MissingPassword},
           {"ann@x", "ann", "p", RegistrationError::AlreadyExistingEmailAddress},
           {"new@x", "ann", "p", RegistrationError::AlreadyExistingUsername},
       }) {
    EXPECT_EQ(client->RegisterAndWait(r.email, r.username, r.password), Code(r.error)) << r.email << r.username;
  }
  EXPECT_EQ(client->LoginAndWait("", "pw"), Code(LoginError::MissingUsername));
  EXPECT_EQ(client->LoginAndWait("ann", " "), Code(LoginError::MissingPassword));
  EXPECT_EQ(client->LoginAndWait("nobody", "pw"), Code(LoginError::NonexistingUser));
  EXPECT_EQ(client->LoginAndWait("ann", "PW"), Code(LoginError::InvalidCredentials));
  EXPECT_EQ(client->GuestAndWait(), Code(LoginError::AuthenticationRequired));
  EXPECT_EQ(client->connection.username, "Anonymous");

  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  EXPECT_EQ(other->LoginAndWait("ann", "wrong"), Code(LoginError::UserAlreadyLoggedIn));
  ASSERT_EQ(other->LoginAndWait("bob", "pw"), "ok");
  // The limit is also the listener's connection limit, so the full server is tried from inside.
  EXPECT_EQ(other->LoginAndWait("ann", "pw"), Code(LoginError::UserAlreadyLoggedIn)) << "present wins over full";
  EXPECT_EQ(client->LoginAndWait("carl", "pw"), Code(LoginError::ServerFull));
}

TEST_F(AuthenticationTest, ANameIsFreeAgainWhenItsConnectionCloses) {
  LoopbackMaster master(loop);
  auto first = Connected(master);
  ASSERT_EQ(first->RegisterAndWait("ann@x", "ann", "pw"), "ok");
  ASSERT_EQ(first->LoginAndWait("ann", "pw"), "ok");
  auto second = Connected(master);
  EXPECT_EQ(second->LoginAndWait("ann", "pw"), Code(LoginError::UserAlreadyLoggedIn));
  first.reset();
  ASSERT_TRUE(test::PollUntil(loop, [&] { return master.PlayerNames().empty(); }));
  EXPECT_EQ(second->LoginAndWait("ann", "pw"), "ok");
}

TEST_F(AuthenticationTest, GuestsAllEnterUnderTheGuestName) {
  LoopbackMaster master(loop);
  auto a = Connected(master);
  auto b = Connected(master);
  ASSERT_EQ(a->GuestAndWait(), "ok");
  ASSERT_EQ(b->GuestAndWait(), "ok");
  EXPECT_EQ(a->connection.username, "Guest");
  EXPECT_EQ(b->connection.username, "Guest");
  EXPECT_EQ(master.PlayerNames(), (std::vector<std::string>{"Guest", "Guest"}));
}

// A guest that names itself is shown by that name, told apart from the players present; a
// name that could not be an account's falls back to the guests' name.
TEST_F(AuthenticationTest, GuestsWhoNameThemselvesAreShownByTheirNamesDistinctly) {
  LoopbackMaster master(loop);
  auto ann = Connected(master);
  ASSERT_EQ(ann->RegisterAndWait("ann@x", "Mona", "pw"), "ok");
  ASSERT_EQ(ann->LoginAndWait("Mona", "pw"), "ok");
  struct Case {
    std::string chosen;
    std::string shown;
  };
  const Case cases[] = {
      {"Mona", "Mona (2)"},        // a logged-in player holds the name
      {"Mona", "Mona (3)"},        // and so does a guest now
      {"Layla", "Layla"},          // free
      {"", "Guest"},               // no name: the guests' name, shared
      {"", "Guest"},               //
      {"Al,i", "Guest (2)"},       // a comma would break a room's roster
      {"Mo\u202Ena", "Guest (3)"}, // a direction override could pass for another name
  };
  std::vector<std::unique_ptr<LoopbackClient>> guests;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    guests.push_back(Connected(master));
    guests.back()->auth.guestDisplayName = c.chosen;
    ASSERT_EQ(guests.back()->GuestAndWait(), "ok");
    EXPECT_EQ(guests.back()->connection.username, c.shown);
  }
  // Entering again on one connection keeps its own name, not a number against itself.
  ASSERT_EQ(guests[2]->GuestAndWait(), "ok");
  EXPECT_EQ(guests[2]->connection.username, "Layla");
}

// Logging in again on one connection keeps one entry: a second one would stay
// behind when the connection closes and lock that name out.
TEST_F(AuthenticationTest, LoggingInAgainOnOneConnectionRenamesItsEntry) {
  LoopbackMaster master(loop);
  auto client = Connected(master);
  ASSERT_EQ(client->RegisterAndWait("ann@x", "ann", "pw"), "ok");
  ASSERT_EQ(client->GuestAndWait(), "ok");
  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  EXPECT_EQ(master.PlayerNames(), std::vector<std::string>{"ann"});
  client.reset();
  ASSERT_TRUE(test::PollUntil(loop, [&] { return master.PlayerNames().empty(); }));
  auto again = Connected(master);
  EXPECT_EQ(again->LoginAndWait("ann", "pw"), "ok");
}

// A newer request replaces the pending callbacks; each runs once at most.
TEST_F(AuthenticationTest, PendingCallbacksAreReplacedAndRunOnce) {
  LoopbackMaster master(loop);
  auto client = Connected(master);
  std::vector<std::string> calls;
  client->auth.Login(
      "nobody", "pw", [&] { calls.push_back("first ok"); }, [&](LoginError) { calls.push_back("first error"); });
  client->auth.LoginAsGuest([&] { calls.push_back("second ok"); },
                            [&](LoginError e) { calls.push_back("second error " + Code(e)); });
  ASSERT_TRUE(client->Sync());
  // Both answers reach the newer pair, each callback once: the first answer
  // (NonexistingUser) its error callback, the second (guest entry) its success one.
  EXPECT_EQ(calls, (std::vector<std::string>{"second error 3", "second ok"}));
  EXPECT_FALSE(client->auth.onPlayerLoginSuccess || client->auth.onPlayerLoginError);
  EXPECT_EQ(client->connection.username, "Guest") << "a success still names the connection";
}

// A database that cannot be used answers instead of leaving the client waiting.
TEST_F(AuthenticationTest, DatabaseFaultIsAnsweredWithDatabaseConnectionError) {
  const std::string notAFile = folder.File("taken");
  std::filesystem::create_directories(notAFile + "/database.s3db");
  DatabaseService::SetDatabaseFile(notAFile + "/database.s3db");
  LoopbackMaster master(loop);
  auto client = Connected(master);
  engine::LogCapture quiet;
  EXPECT_EQ(client->RegisterAndWait("ann@x", "ann", "secret-pw"), Code(RegistrationError::DatabaseConnectionError));
  EXPECT_EQ(client->LoginAndWait("ann", "secret-pw"), Code(LoginError::DatabaseConnectionError));
  EXPECT_TRUE(master.PlayerNames().empty());
  for (const auto& line : quiet.Lines()) EXPECT_EQ(line.text.find("secret-pw"), std::string::npos) << line.text;
}

} // namespace
} // namespace trix
