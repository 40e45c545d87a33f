/*
 * Runs one operator command against the account database and returns its exit status.
 * RunAdminCommand splits the leading options from the command's words, ResolveDatabase settles
 * which database is meant, and the words then go to Migrate or to RunCommand, which serves SQLite
 * and PostgreSQL alike. Problems travel upwards as a false or empty result with an error text, and
 * end in Usage or Failed, which print to stderr and supply the status to return.
 */
#include "apps/trix-master/AdminCommand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/CommandLine.h"
#include "apps/trix-master/AccountStore.h"
#include "net/settings/ConfigFile.h"
#include "services/admin/AccountAdmin.h"
#include "services/admin/PostgresAccountAdmin.h"
#include "services/database/PgConnection.h"
#include "services/database/SQLiteProvider.h"

namespace {

using trix::AccountAdmin;

// These values are the exit statuses promised in the last line of the help text, so the two have
// to change together.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintHelp() {
  std::cout << "Usage: trix-master admin [--database FILE | --config FILE] COMMAND [ARGS...]\n"
               "\n"
               "Operator commands on the master server's account database.\n"
               "\n"
               "Commands:\n"
               "  accounts                         list the accounts (id, username, e-mail)\n"
               "  properties USERNAME              list the integer and text properties of an account\n"
               "  set-int USERNAME KEY VALUE       set an integer property (a whole number, 32 bits)\n"
               "  set-text USERNAME KEY VALUE      set a text property\n"
               "  remove-int USERNAME KEY          remove an integer property\n"
               "  remove-text USERNAME KEY         remove a text property\n"
               "  migrate --to URL [--password-file FILE]\n"
               "                                   copy every account and property of the SQLite file\n"
               "                                   into the empty PostgreSQL database at URL\n"
               "                                   (postgresql://user@host:port/database) and check\n"
               "                                   the counts; the password comes from FILE, else\n"
               "                                   PGPASSWORD or ~/.pgpass, never from the URL\n"
               "\n"
               "Setting a property replaces any earlier value of that key. Usernames and keys are\n"
               "case-sensitive. Players read properties through the master server; it picks up a\n"
               "change at the next request, without a restart.\n"
               "\n"
               "Which database:\n"
               "  --database FILE   this SQLite file (or a postgresql:// URL)\n"
               "  --config FILE     the databaseUrl (with databasePasswordFile) or else the databasePath\n"
               "                    setting of that master configuration file (else the file named by\n"
               "                    TRIX_CONFIG, if set)\n"
               "  otherwise         database.s3db in $XDG_CONFIG_HOME, or in ~/.config\n"
               "\n"
               "Exit status: 0 done, 1 the command failed (no such account, database error), 2 usage error.\n";
}

// Prints and hands back the status in one step, so a caller can end with a single return.
int Usage(const std::string& problem) {
  std::cerr << "trix-master admin: " << problem << "; run trix-master admin --help for the commands\n";
  return kUsage;
}

int Failed(const std::string& problem) {
  std::cerr << "trix-master admin: " << problem << "\n";
  return kFailed;
}

// Folds ParseNumber's success flag and output argument into one optional, which keeps a parsed 0
// distinct from text that is no number.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
  std::int32_t value = 0;
  if (!trix::cli::ParseNumber(text, value)) return std::nullopt;
  return value;
}

// The database from the options, the configuration file or the per-user folder: a
// SQLite file, or a postgresql:// URL with the password file of the configuration.
bool ResolveDatabase(const std::optional<std::string>& database, std::optional<std::string> config, std::string& file,
                     std::string& passwordFile, std::string& error) {
  // An explicit --database ends the search: neither the configuration nor TRIX_CONFIG is looked
  // at, and passwordFile keeps the caller's value.
  if (database) {
    file = *database;
    return true;
  }
  if (!config) {
    // The variable counts only when --config is absent, and an empty one is treated as unset.
    // config is a by-value parameter, so filling it here leaves the caller's copy alone.
    if (const char* env = std::getenv("TRIX_CONFIG"); env != nullptr && *env != '\0') config = env;
  }
  if (config) {
    std::optional<Corvane::ConfigFile> loaded = Corvane::ConfigFile::Load(*config, error);
    // A named file that cannot be loaded is an error, not a reason to fall back to the per-user
    // database; otherwise a mistyped path would send the command to a different set of accounts.
    if (!loaded) return false;
    std::string configured;
    std::string url;
    loaded->ReadPath("databasePath", configured);
    loaded->Read("databaseUrl", url);
    loaded->ReadPath("databasePasswordFile", passwordFile);
    // One check covers the three reads above; only the first of the collected errors is reported.
    if (!loaded->Ok()) {
      error = loaded->Errors().front();
      return false;
    }
    // When a file sets both keys, databaseUrl wins and databasePath is ignored.
    if (!url.empty()) {
      file = url;
      return true;
    }
    if (!configured.empty()) {
      file = configured;
      return true;
    }
  }
  // Reached without a configuration file, or with one that sets neither key.
  file = trix::SQLiteProvider::FileIn(trix::SQLiteProvider::DefaultSysPath());
  return true;
}

// A template, so any Admin type offering these calls and Error() will do. words must hold at least
// the command name; each branch checks the word count before it touches words[1] and beyond.
template <class Admin>
int RunCommand(Admin& admin, const std::vector<std::string>& words) {
  const std::string& command = words[0];
  // count leaves out the command itself: set-int needs 3, so words must hold 4. "set-int ann
  // level" holds 3 and ends with status 2.
  auto need = [&](std::size_t count, const char* form) -> std::optional<int> {
    if (words.size() != count + 1) return Usage(command + " takes " + form);
    return std::nullopt;
  };

  if (command == "accounts") {
    if (auto bad = need(0, "no arguments")) return *bad;
    std::vector<AccountAdmin::Account> accounts;
    if (!admin.ListAccounts(accounts)) return Failed(admin.Error());
    // An empty list is a success with a message, status 0; only a failed query gives 1.
    if (accounts.empty()) std::cout << "No accounts yet.\n";
    for (const auto& a : accounts) std::cout << a.id << "\t" << a.username << "\t" << a.email << "\n";
    return kOk;
  }
  if (command == "properties") {
    if (auto bad = need(1, "USERNAME")) return *bad;
    std::vector<AccountAdmin::PropertyRow> rows;
    if (!admin.ListProperties(words[1], rows)) return Failed(admin.Error());
    if (rows.empty()) std::cout << words[1] << " has no properties.\n";
    for (const auto& r : rows)
      std::cout << (r.kind == AccountAdmin::Kind::Int ? "int" : "text") << "\t" << r.key << "\t" << r.value << "\n";
    return kOk;
  }
  if (command == "set-int") {
    if (auto bad = need(3, "USERNAME KEY VALUE")) return *bad;
    // Parsed before the database is changed, so a bad number is a usage error and leaves the
    // property as it was.
    const auto value = ParseInt32(words[3]);
    if (!value) return Usage("\"" + words[3] + "\" is not a whole number from -2147483648 to 2147483647");
    if (!admin.SetIntProperty(words[1], words[2], *value)) return Failed(admin.Error());
    std::cout << "Set integer property " << words[2] << " of " << words[1] << " to " << *value << ".\n";
    return kOk;
  }
  if (command == "set-text") {
    // VALUE is a single word: an unquoted "good luck" arrives as two, makes five words in all and
    // is refused.
    if (auto bad = need(3, "USERNAME KEY VALUE")) return *bad;
    if (!admin.SetTextProperty(words[1], words[2], words[3])) return Failed(admin.Error());
    std::cout << "Set text property " << words[2] << " of " << words[1] << ".\n";
    return kOk;
  }
  if (command == "remove-int" || command == "remove-text") {
    if (auto bad = need(2, "USERNAME KEY")) return *bad;
    // Only two names get this far, so whatever is not remove-int is the text form.
    const auto kind = command == "remove-int" ? AccountAdmin::Kind::Int : AccountAdmin::Kind::Text;
    const char* what = kind == AccountAdmin::Kind::Int ? "integer" : "text";
    int removed = 0;
    if (!admin.RemoveProperty(kind, words[1], words[2], removed)) return Failed(admin.Error());
    // The call itself worked but matched nothing; that still gives status 1, so a script notices a
    // misspelt key.
    if (removed == 0) return Failed(words[1] + " has no " + what + " property " + words[2]);
    std::cout << "Removed " << what << " property " << words[2] << " of " << words[1] << ".\n";
    return kOk;
  }
  return Usage("unknown command \"" + command + "\"");
}

// migrate --to URL [--password-file FILE]: the SQLite file into an empty PostgreSQL database.
int Migrate(const std::string& file, const std::vector<std::string>& words) {
  std::optional<std::string> url;
  std::string passwordFile;
  // Starts at 1 because words[0] is "migrate". An option as the last word has no value, fails the
  // i + 1 test and is reported as a usage error; a repeated option keeps its last value.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if ((words[i] == "--to" || words[i] == "--password-file") && i + 1 < words.size()) {
      if (words[i] == "--to")
        url = words[i + 1];
      else
        passwordFile = words[i + 1];
      // Steps over the value just taken, so the loop does not read it as an option.
      ++i;
    } else {
      return Usage("migrate takes --to URL [--password-file FILE], not \"" + words[i] + "\"");
    }
  }
  if (!url) return Usage("migrate needs --to postgresql://user@host:port/database");
  // The source can be a URL when the configuration sets databaseUrl; naming the SQLite file with
  // --database gets past this.
  if (trix::IsPostgresUrl(file)) return Usage("migrate copies from a SQLite file; the source is a PostgreSQL URL");
  std::string error;
  // The password file comes from migrate's own words; the configuration's databasePasswordFile is
  // not used for the target.
  std::optional<PostgresTarget> target = ResolvePostgres(*url, passwordFile, error);
  if (!target) return Failed(error);
  trix::PostgresAccountAdmin admin(target->url, target->password);
  trix::PostgresAccountAdmin::Counts copied;
  std::cout << "Copying the accounts of " << file << " into " << trix::RedactedUrl(target->url) << " ...\n";
  // The comparison of counts is not made here: the closing message relies on ImportFrom returning
  // true.
  if (!admin.ImportFrom(file, copied)) return Failed(admin.Error());
  std::cout << "Copied " << copied.accounts << " accounts, " << copied.intProperties << " integer and "
            << copied.textProperties << " text properties; the counts match.\n";
  return kOk;
}

} // namespace

// Options are recognised only ahead of the first command word; from there on every argument is
// kept as typed. That lets migrate receive its own --to, and "set-text ann motto --help" store the
// text --help instead of printing the help.
int RunAdminCommand(int argc, char** argv) {
  std::optional<std::string> database;
  std::optional<std::string> config;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (words.empty() && (arg == "--help" || arg == "-h")) {
      PrintHelp();
      return kOk;
    }
    if (words.empty() && (trix::cli::IsOption(arg, "--database") || trix::cli::IsOption(arg, "--config"))) {
      const std::string_view name = trix::cli::IsOption(arg, "--database") ? "--database" : "--config";
      std::string_view value;
      if (!trix::cli::OptionValue(argc, argv, i, name, value)) return Usage(std::string(name) + " needs a file");
      (name == "--database" ? database : config) = std::string(value);
      continue;
    }
    words.push_back(arg);
  }
  // Guards the words[0] reads below and in RunCommand.
  if (words.empty()) return Usage("no command given");
  if (database && config) return Usage("give either --database or --config, not both");

  std::string file;
  std::string passwordFile;
  std::string error;
  if (!ResolveDatabase(database, config, file, passwordFile, error)) return Failed(error);
  // Branches off before the URL test because Migrate takes the resolved database as its source and
  // opens its own target.
  if (words[0] == "migrate") return Migrate(file, words);
  if (trix::IsPostgresUrl(file)) {
    std::optional<PostgresTarget> target = ResolvePostgres(file, passwordFile, error);
    if (!target) return Failed(error);
    trix::PostgresAccountAdmin admin(target->url, target->password);
    return RunCommand(admin, words);
  }
  // Whatever is not a PostgreSQL URL is taken as the path of a SQLite file.
  AccountAdmin admin(file);
  return RunCommand(admin, words);
}
