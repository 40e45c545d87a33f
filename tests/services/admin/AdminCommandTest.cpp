// The master's admin command: properties set and removed as the service reads them, refusals
// that say what is wrong, and the database file it uses.
#include "apps/trix-master/AdminCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "services/database/SQLiteProvider.h"
#include "tests/services/DatabaseTestSupport.h"

namespace trix {
namespace {

struct AdminRun {
  int code;
  std::string out;
  std::string err;
};

AdminRun Admin(std::vector<std::string> args) {
  // The command finds its own name in argv[0], so the real arguments start at index 1.
  args.insert(args.begin(), "admin");
  // The pointers lead into the strings of args, so args must not change until the command returns.
  // No null pointer is appended: argc alone marks the end.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunAdminCommand(static_cast<int>(argv.size()), argv.data());
  // Braced initialisers run left to right. Both captures must end here, because GoogleTest aborts
  // if a stream is captured twice at once.
  AdminRun run{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return run;
}

class AdminCommandTest : public ::testing::Test {
 protected:
  // Registering ann before bob gives them the ids 1 and 2 that the account listing expects.
  void SetUp() override {
    ::unsetenv("TRIX_CONFIG");
    ASSERT_TRUE(db.InitializeDatabase());
    ASSERT_TRUE(test::RegisterOn(db, "ann@x", "ann", "pw").success);
    ASSERT_TRUE(test::RegisterOn(db, "bob@x", "bob", "pw").success);
  }
  AdminRun On(std::vector<std::string> args) {
    args.insert(args.begin(), {"--database", file});
    return Admin(args);
  }

  // The order matters: file is built from folder and db from file. Destruction runs backwards, so
  // db is gone before its folder is deleted.
  test::TempFolder folder;
  std::string file = folder.File("database.s3db");
  SQLiteProvider db{file};
};

// What an operator sets is what a player's request reads.
TEST_F(AdminCommandTest, SetPropertiesAreReadByTheServiceAndRemovable) {
  EXPECT_EQ(On({"set-int", "ann", "coins", "-12"}).code, 0);
  EXPECT_EQ(On({"set-int", "ann", "coins", "40"}).code, 0); // replaces, never doubles
  // The quote would end an SQL literal if the text were pasted into a statement. Reading it back
  // unchanged shows that it is stored as plain data.
  EXPECT_EQ(On({"set-text", "ann", "title", "Dame'; DROP TABLE User; --"}).code, 0);
  EXPECT_EQ(test::IntPropertyOn(db, "ann", "coins").success, "40");
  EXPECT_EQ(test::StringPropertyOn(db, "ann", "title").success, "Dame'; DROP TABLE User; --");
  EXPECT_EQ(test::IntPropertyOn(db, "bob", "coins").error, IDatabaseProvider::kNoSuchPropertyMessage);

  const AdminRun listed = On({"properties", "ann"});
  EXPECT_EQ(listed.code, 0);
  EXPECT_EQ(listed.out, "int\tcoins\t40\ntext\ttitle\tDame'; DROP TABLE User; --\n");

  EXPECT_EQ(On({"remove-int", "ann", "coins"}).code, 0);
  EXPECT_EQ(test::IntPropertyOn(db, "ann", "coins").error, IDatabaseProvider::kNoSuchPropertyMessage);
  EXPECT_EQ(test::StringPropertyOn(db, "ann", "title").success, "Dame'; DROP TABLE User; --");
  EXPECT_EQ(On({"remove-int", "ann", "coins"}).code, 1);

  const AdminRun accounts = On({"accounts"});
  EXPECT_EQ(accounts.code, 0);
  EXPECT_EQ(accounts.out, "1\tann\tann@x\n2\tbob\tbob@x\n");
}

TEST_F(AdminCommandTest, RefusalsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // Status 2 marks a command line that is itself wrong, status 1 a well-formed one that the stored
  // data cannot satisfy. 2147483648 is one above the largest 32-bit int, and "Ann" fails because
  // names are matched by case.
  const std::vector<Case> cases = {
      {{"set-int", "Ann", "coins", "1"}, 1, "no account named \"Ann\""},
      {{"set-int", "ann", "coins", "2147483648"}, 2, "is not a whole number"},
      {{"set-int", "ann", "coins", "12abc"}, 2, "is not a whole number"},
      {{"set-int", "ann", "coins"}, 2, "set-int takes USERNAME KEY VALUE"},
      {{"remove-text", "ann", "nothing"}, 1, "ann has no text property nothing"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "no command given"},
  };
  for (const auto& c : cases) {
    const AdminRun run = On(c.args);
    EXPECT_EQ(run.code, c.code) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // Calls Admin directly, since On would put the fixture's existing database first.
  const AdminRun missing = Admin({"--database", folder.File("none.s3db"), "accounts"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("there is no account database at"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("none.s3db"))) << "listing must not create a database";
  EXPECT_EQ(Admin({"--help"}).code, 0);
}

// The file comes from the master's configuration, relative to its folder, or the per-user folder.
TEST_F(AdminCommandTest, FindsTheFileTheMasterUses) {
  // The temporary stream is closed at the end of this statement, so the command reads a complete
  // file.
  std::ofstream(folder.File("master.toml")) << "ip = \"127.0.0.1\"\ndatabasePath = \"database.s3db\"\n";
  EXPECT_EQ(Admin({"--config", folder.File("master.toml"), "set-int", "bob", "k", "7"}).code, 0);
  ::setenv("TRIX_CONFIG", folder.File("master.toml").c_str(), 1);
  EXPECT_EQ(Admin({"properties", "bob"}).out, "int\tk\t7\n");
  ::unsetenv("TRIX_CONFIG");

  ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  // Neither an option nor TRIX_CONFIG is given now. Reading back the 7 shows that the per-user
  // folder leads to the same database.
  EXPECT_EQ(Admin({"properties", "bob"}).out, "int\tk\t7\n");
  ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace trix
