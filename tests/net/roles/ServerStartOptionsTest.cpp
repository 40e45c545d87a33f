// The server mains' options: role options, config and help accepted, ignored values warned about.
#include "net/roles/ServerStartOptions.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

// Words in the first list are looked up together with the argument after them; words in the second
// stand alone. A word in neither list, such as '--port', is reported as an error.
const RoleOptionWords kGameWords{{"-ip", "-port", "-master-ip", "-master-port"}, {"-batchmode", "-nographics"}};

TEST(ServerStartOptions, AcceptsRoleOptionsConfigAndHelp) {
  struct Case {
    const char* what;
    Arguments arguments;
    std::optional<std::string> environment;
    bool help;
    std::optional<std::string> config;
    std::vector<std::string> errors;
  };
  // Each option word is looked up on its own, so in '-ip -port 9000' the word '-port' is the value
  // of '-ip' and still an option with the value 9000, without an error. An unknown word claims no
  // value, which is why the typo gives two errors. A '--config' without a file name leaves the
  // path unset instead of falling back to the environment's b.toml.
  const Case cases[] = {
      {"the zone's command line",
       {"trix-game", "-ip", "127.0.0.1", "-port", "9001", "-master-ip", "127.0.0.1", "-master-port", "8000",
        "-batchmode", "-nographics"},
       std::nullopt,
       false,
       std::nullopt,
       {}},
      {"option word taken as value", {"trix-game", "-ip", "-port", "9000"}, std::nullopt, false, std::nullopt, {}},
      {"option as last argument", {"trix-game", "-port"}, std::nullopt, false, std::nullopt, {}},
      {"--config wins over the environment", {"trix-game", "--config", "a.toml"}, "b.toml", false, "a.toml", {}},
      {"environment without --config", {"trix-game"}, "b.toml", false, "b.toml", {}},
      {"empty environment", {"trix-game"}, "", false, std::nullopt, {}},
      {"help", {"trix-game", "-port", "1", "--help"}, std::nullopt, true, std::nullopt, {}},
      {"typo",
       {"trix-game", "--port", "9000"},
       std::nullopt,
       false,
       std::nullopt,
       {"unknown argument '--port'", "unknown argument '9000'"}},
      {"--config without file",
       {"trix-game", "--config"},
       "b.toml",
       false,
       std::nullopt,
       {"--config needs a file name"}},
  };
  for (const auto& c : cases) {
    const auto options = ServerStartOptions::Read(c.arguments, kGameWords, c.environment);
    EXPECT_EQ(options.help, c.help) << c.what;
    EXPECT_EQ(options.configPath, c.config) << c.what;
    EXPECT_EQ(options.errors, c.errors) << c.what;
  }
}

TEST(ServerStartOptions, WarnsAboutIgnoredValues) {
  // The last list passed below names the options that must hold numbers. 'abc' fails there, ' 8000
  // ' passes despite its spaces, and '-x' after '-ip' is not checked as a number. '-master-ip'
  // ends the line, so it is reported for lacking a value.
  const Arguments arguments{"trix-game", "-port", "abc", "-master-port", " 8000 ", "-ip", "-x", "-master-ip"};
  EXPECT_EQ(
      IgnoredOptionWarnings(arguments, kGameWords.valued, {"-port", "-master-port"}),
      (std::vector<std::string>{"-port 'abc' is not a number; give a number from 0 to 65535",
                                "-master-ip is the last argument and has no value; give it one or leave it out"}));
}

} // namespace
} // namespace Corvane
