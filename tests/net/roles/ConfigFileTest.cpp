// Role configuration files: present keys read, missing ones defaulted, bad values and
// unreadable files refused with what and where.
#include "net/settings/ConfigFile.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

// Parses short TOML texts under an invented file name and reads them through typed readers into
// variables that already hold their defaults. A reader writes its variable only when the key is
// present and valid. Problems are collected in the file object, and the tests look at them at the
// end. The unknown-key check has to come after the reads, because those tell it which keys this
// caller knows.
ConfigFile Parsed(std::string_view text) {
  std::string error;
  auto file = ConfigFile::Parse(text, "conf/zone.toml", error);
  EXPECT_TRUE(file) << error;
  // A failed parse is already recorded above; the empty file lets the calling test go on without
  // dereferencing an empty optional.
  return file ? *file : ConfigFile();
}

TEST(ConfigFile, ReadsPresentKeysAndKeepsDefaultsOfMissingOnes) {
  ConfigFile file = Parsed(
      "port = 9100\nallowGuests = false\nguestName = \"Guest\"\nlog = \"logs/zone.log\"\n"
      "[[properties]]\nname = \"mode\"\nvalue = \"fast\"\n");
  // The starting values differ from those in the text, so 9100 in place of 9000 proves a read and
  // 4 proves that a missing key was left alone.
  int port = 9000, maxPlayers = 4;
  bool allowGuests = true;
  std::string guestName, ip = "127.0.0.1", log;
  std::vector<std::vector<std::string>> properties;
  file.ReadPort("port", port);
  file.Read("maxPlayers", maxPlayers);
  file.Read("allowGuests", allowGuests);
  file.Read("guestName", guestName);
  file.Read("ip", ip);
  file.ReadPath("log", log);
  // The key list sets the order of the columns: name comes first in each row, then value.
  file.ReadRows("properties", {"name", "value"}, properties);
  file.RejectUnknownKeys();
  // The streamed message is evaluated only on failure, so front() is not called on an empty error
  // list.
  EXPECT_TRUE(file.Ok()) << file.Errors().front();
  EXPECT_EQ(port, 9100);
  EXPECT_EQ(maxPlayers, 4);
  EXPECT_FALSE(allowGuests);
  EXPECT_EQ(guestName, "Guest");
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_EQ(log, "conf/logs/zone.log"); // relative to the file's folder
  EXPECT_EQ(properties, (std::vector<std::vector<std::string>>{{"mode", "fast"}}));
}

// Every problem names the file, the line, the key and what is wrong, and leaves the setting alone.
TEST(ConfigFile, BadValuesNameFileKeyAndProblem) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"port = \"8000\"", "conf/zone.toml:1: key 'port': expected an integer, found a string"},
      {"\nport = 70000", "conf/zone.toml:2: key 'port': 70000 is out of range (0 to 65535)"},
      {"port = 1.5", "conf/zone.toml:1: key 'port': expected an integer, found a floating-point number"},
      {"allowGuests = 1", "conf/zone.toml:1: key 'allowGuests': expected true or false, found an integer"},
      {"guestName = [1]", "conf/zone.toml:1: key 'guestName': expected a string, found an array"},
      {"level = \"Loud\"", "conf/zone.toml:1: key 'level': 'Loud' is not one of \"None\", \"Error\" or \"Verbose\""},
      {"properties = { name = \"a\" }",
       "conf/zone.toml:1: key 'properties': expected an array of tables with the keys 'name' 'value', found a table"},
      {"properties = [ { name = \"a\" } ]", "conf/zone.toml:1: key 'properties[0]': missing the key 'value'"},
      {"properties = [ { name = \"a\", value = 2 } ]",
       "conf/zone.toml:1: key 'properties[0].value': expected a string, found an integer"},
      {"properties = [ { name = \"a\", value = \"b\", valeu = \"c\" } ]",
       "conf/zone.toml:1: key 'properties[0].valeu': unknown key; expected only 'name' 'value'"},
      {"prot = 8000", "conf/zone.toml:1: key 'prot': unknown setting for this server; check its spelling"},
  };
  for (const auto& c : cases) {
    ConfigFile file = Parsed(c.text);
    int port = 8000;
    bool allowGuests = true;
    std::string guestName = "kept";
    int level = 3;
    std::vector<std::vector<std::string>> properties{{"kept", "kept"}};
    // All readers run on every text, but a text has just one top-level key, so the others find
    // nothing and add no error.
    file.ReadPort("port", port);
    file.Read("allowGuests", allowGuests);
    file.Read("guestName", guestName);
    file.ReadChoice<int>("level", level, {{"None", 0}, {"Error", 1}, {"Verbose", 3}});
    file.ReadRows("properties", {"name", "value"}, properties);
    file.RejectUnknownKeys();
    // Exactly one error also means that a key refused for its value is not reported a second time
    // as unknown. The assertion must stop here on an empty list, because the next line indexes it.
    ASSERT_EQ(file.Errors().size(), 1u) << c.text;
    EXPECT_EQ(file.Errors()[0], c.error);
    EXPECT_EQ(port, 8000);
    EXPECT_TRUE(allowGuests);
    EXPECT_EQ(guestName, "kept");
    EXPECT_EQ(level, 3);
    // Appending the faulty row would give 2 and clearing the list first would give 0.
    EXPECT_EQ(properties.size(), 1u);
  }
}

TEST(ConfigFile, UnreadableFilesAreRefusedWithTheirName) {
  std::string error;
  EXPECT_FALSE(ConfigFile::Parse("port = = 1", "bad.toml", error));
  // rfind with position 0 tests for a prefix; the words after it come from the TOML parser and are
  // left open.
  EXPECT_EQ(error.rfind("bad.toml:1: not valid TOML: ", 0), 0u) << error;
  EXPECT_FALSE(ConfigFile::Load("no/such/folder/master.toml", error));
  EXPECT_EQ(error, "no/such/folder/master.toml: cannot be opened for reading; check the path and its permissions");
}

TEST(ConfigFile, WithoutAFileEverySettingKeepsItsDefault) {
  // A default-constructed file behaves like one without keys.
  ConfigFile none;
  int port = 8000;
  none.ReadPort("port", port);
  none.RejectUnknownKeys();
  EXPECT_TRUE(none.Ok());
  EXPECT_EQ(port, 8000);
}

} // namespace
} // namespace Corvane
