// The property service: stored values or the default for users, guests and faults, and no
// answer for a connection not logged in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "services/database/DatabaseService.h"
#include "services/database/SQLiteProvider.h"
#include "tests/services/DatabaseTestSupport.h"
#include "tests/services/LoopbackMaster.h"
#include "tests/services/TempFolder.h"

namespace trix {
namespace {

using test::LoopbackClient;
using test::LoopbackMaster;

// Each test gets its own folder, database file, loop and master. Server and clients share one
// loop, so progress happens only while a helper polls it.
class PropertyServiceTest : public ::testing::Test {
 protected:
  // The master member is already running by now, but no client has connected, so the path and rows
  // are in place before the first request.
  void SetUp() override {
    DatabaseService::SetDatabaseFile(file);
    SQLiteProvider db(file);
    ASSERT_TRUE(db.InitializeDatabase());
    // The second account deliberately bears the name that LoopbackSettings gives to guests.
    for (const char* name : {"ann", "Guest"})
      ASSERT_TRUE(test::RegisterOn(db, std::string(name) + "@x", name, "pw").success);
    ASSERT_TRUE(test::PutProperty(file, "IntProperty", "ann", "coins", 250));
    ASSERT_TRUE(test::PutProperty(file, "IntProperty", "ann", "debt", -3));
    ASSERT_TRUE(test::PutProperty(file, "StringProperty", "ann", "title", "Dame"));
    ASSERT_TRUE(test::PutProperty(file, "IntProperty", "Guest", "coins", 999));
    // 2^40 fits SQLite's 64-bit integer but not a 32-bit int.
    ASSERT_TRUE(test::PutProperty(file, "IntProperty", "ann", "huge", 1LL << 40));
  }
  // The path is static state that outlives the fixture, so it is reset for whatever test runs
  // next.
  void TearDown() override { DatabaseService::SetDatabaseFile(""); }

  std::unique_ptr<LoopbackClient> Connected() {
    auto client = std::make_unique<LoopbackClient>(loop);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(client->Connect(master.Port()));
    return client;
  }
  // Empty when no answer came within PollUntil's bound, so a missing answer fails a comparison
  // with any number instead of passing as the default.
  std::optional<int> Int(LoopbackClient& c, const std::string& key, int fallback) {
    std::optional<int> value;
    c.properties.GetIntProperty(key, fallback, [&](int v) { value = v; });
    test::PollUntil(loop, [&] { return value.has_value(); });
    return value;
  }
  std::optional<std::string> Text(LoopbackClient& c, const std::string& key, const std::string& fallback) {
    std::optional<std::string> value;
    c.properties.GetStringProperty(key, fallback, [&](const std::string& v) { value = v; });
    test::PollUntil(loop, [&] { return value.has_value(); });
    return value;
  }

  // The order matters: file is built from folder and master from loop. Destruction runs backwards,
  // so the master goes before the loop it uses.
  test::TempFolder folder;
  std::string file = folder.File("database.s3db");
  Corvane::NetworkLoop loop;
  LoopbackMaster master{loop};
};

TEST_F(PropertyServiceTest, LoggedInUserReadsStoredValuesOrTheDefault) {
  auto client = Connected();
  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  EXPECT_EQ(Int(*client, "coins", 0), 250);
  EXPECT_EQ(Int(*client, "debt", 0), -3);
  EXPECT_EQ(Text(*client, "title", "none"), "Dame");
  EXPECT_EQ(Int(*client, "missing", -1), -1) << "a negative default survives the trip";
  EXPECT_EQ(Int(*client, "title", 7), 7) << "only in the other table";
  EXPECT_EQ(Text(*client, "coins", "d"), "d");
  engine::LogCapture quiet;
  EXPECT_EQ(Int(*client, "huge", 5), 5) << "a stored value that cannot be read gives the default";
}

TEST_F(PropertyServiceTest, AccountGoneAfterLoginGivesTheDefault) {
  auto client = Connected();
  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  {
    // The row is deleted through a second connection while the client stays logged in.
    SqliteConnection c(file);
    ASSERT_TRUE(c.Execute("DELETE FROM User WHERE username = 'ann'"));
  }
  // The answer is 11 and not the 250 stored before, so the account is looked up for the request
  // and not remembered from the login.
  EXPECT_EQ(Int(*client, "coins", 11), 11);
}

// Guests have no account: they get the default even where an account bears the guest name.
TEST_F(PropertyServiceTest, GuestGetsTheDefault) {
  auto client = Connected();
  ASSERT_EQ(client->GuestAndWait(), "ok");
  // The account named Guest holds 999 coins, so an answer of 1 shows that the guest's name was not
  // used to find a row.
  EXPECT_EQ(Int(*client, "coins", 1), 1);
  EXPECT_EQ(Text(*client, "title", "plain"), "plain");
}

TEST_F(PropertyServiceTest, ConnectionNotLoggedInGetsNoAnswer) {
  auto client = Connected();
  bool answered = false;
  client->properties.GetIntProperty("coins", 0, [&](int) { answered = true; });
  // Sync makes a later round trip on the same connection. An answer to the property request would
  // have arrived before it, so no fixed waiting time is needed.
  ASSERT_TRUE(client->Sync());
  EXPECT_FALSE(answered);
  EXPECT_TRUE(client->properties.onReceivedIntProperty) << "the callback stays pending";
}

// Answers name no key: with two requests out, the newer callback takes the first answer.
TEST_F(PropertyServiceTest, TwoOutstandingRequestsOfOneKind) {
  auto client = Connected();
  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  std::vector<std::string> calls;
  client->properties.GetIntProperty("coins", 0, [&](int v) { calls.push_back("first " + std::to_string(v)); });
  client->properties.GetIntProperty("debt", 0, [&](int v) { calls.push_back("second " + std::to_string(v)); });
  ASSERT_TRUE(client->Sync());
  // The server answers in order, 250 for coins and then -3 for debt. The second callback has
  // replaced the first, takes the 250 and is used up, so the -3 reaches nobody and "first" never
  // appears.
  EXPECT_EQ(calls, std::vector<std::string>{"second 250"});
}

TEST_F(PropertyServiceTest, DatabaseFaultGivesTheDefault) {
  auto client = Connected();
  ASSERT_EQ(client->LoginAndWait("ann", "pw"), "ok");
  // A folder in place of the file cannot be opened as a database, even by code that would create a
  // missing file. The login came earlier, so only the property reads meet the fault.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  engine::LogCapture quiet;
  EXPECT_EQ(Int(*client, "coins", 42), 42);
  EXPECT_EQ(Text(*client, "title", "fallback"), "fallback");
}

} // namespace
} // namespace trix
