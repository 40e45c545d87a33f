// Preferences on disk: values survive a restart, a damaged file or an unwritable folder is
// reported and the program goes on, and a relative config home is ignored.
#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Debug.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The call below replaces the X's in place with a unique ending, so it needs a writable
    // string, and the folder name is known only after it succeeds.
    std::string pattern = (fs::temp_directory_path() / "trix-preferences-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The old value is copied before the variable is overwritten, because the pointer may not stay
    // valid after that.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous = old;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    if (previous) {
      setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    } else {
      // An unset variable is not the same as an empty one, so it is removed again rather than set
      // to an empty text.
      unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(folder);
  }
  void Write(const std::string& text) {
    fs::create_directories(Preferences::DefaultPath().parent_path());
    // Opening the file does not create its folders, hence the line above. The temporary stream
    // closes at the end of the statement, so the text is on disk before anyone reads it.
    std::ofstream(Preferences::DefaultPath()) << text;
  }

  fs::path folder;
  std::optional<std::string> previous;
};

TEST_F(PreferencesTest, ValuesSurviveARestartAndAbsentKeysGiveTheDefaultWithoutWriting) {
  EXPECT_EQ(Preferences::DefaultPath(), folder / "trix" / "preferences.toml");
  {
    // The inner scope destroys this object before the file is opened again, so the values checked
    // afterwards must come from disk.
    Preferences prefs(Preferences::DefaultPath());
    EXPECT_EQ(prefs.GetInt("IsMusicEnabled", 1), 1);
    EXPECT_EQ(prefs.GetString("AvatarName", "Guest"), "Guest");
    EXPECT_FALSE(fs::exists(prefs.File())) << "reading a default writes nothing";
    prefs.SetInt("IsMusicEnabled", 0);
    // Quotes, an equals sign, a line break and non-Latin letters would each break or alter the
    // entry if they were written without proper escaping or encoding.
    prefs.SetString("AvatarName", "Layla \"the\" = ace\nنور");
    prefs.SetInt("AvatarIndex", 3);
    prefs.DeleteKey("AvatarIndex");
  }
  Preferences again(Preferences::DefaultPath());
  EXPECT_EQ(again.GetInt("IsMusicEnabled", 1), 0);
  EXPECT_EQ(again.GetString("AvatarName", "Guest"), "Layla \"the\" = ace\nنور");
  EXPECT_FALSE(again.HasKey("AvatarIndex"));
  // A value of the other type reads as absent.
  EXPECT_EQ(again.GetInt("AvatarName", 7), 7);
  EXPECT_EQ(again.GetString("IsMusicEnabled", "x"), "x");
  for (const auto& entry : fs::directory_iterator(folder / "trix")) {
    EXPECT_EQ(entry.path().filename(), "preferences.toml") << "no temporary file is left behind";
  }
}

TEST_F(PreferencesTest, ADamagedFileIsReportedOnceTreatedAsEmptyAndReplacedOnTheNextChange) {
  for (const char* damage : {"IsMusicEnabled = = 1\n", "\"AvatarName\" = \"unterminated\n", "\xff\xfe\x00garbage"}) {
    SCOPED_TRACE(damage);
    Write(damage);
    // The capture must exist before the preferences are opened, or a report made while loading
    // would be missed.
    LogCapture capture;
    Preferences prefs(Preferences::DefaultPath());
    EXPECT_EQ(prefs.GetInt("IsMusicEnabled", 1), 1);
    EXPECT_EQ(prefs.GetString("AvatarName", "Guest"), "Guest");
    // Two reads have happened but only one line was logged. The assertion also protects the index
    // used on the next line.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].type, LogType::Error);
    prefs.SetInt("IsMusicEnabled", 0);
    // Opening the file a second time must find the new value and log nothing more, which shows
    // that the change replaced the damaged text with a readable file.
    Preferences repaired(Preferences::DefaultPath());
    EXPECT_EQ(repaired.GetInt("IsMusicEnabled", 1), 0);
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
}

TEST_F(PreferencesTest, AnUnwritableFolderIsReportedAndTheValueStaysInMemory) {
  Write("");
  // A regular file in the middle of the path makes creating the folder fail even for a user whom
  // permission bits would not stop.
  fs::path blocker = folder / "blocked";
  std::ofstream(blocker) << "a file where a folder should be";
  LogCapture capture;
  Preferences prefs(blocker / "trix" / "preferences.toml");
  prefs.SetString("AvatarName", "Sami");
  EXPECT_EQ(prefs.GetString("AvatarName", "Guest"), "Sami");
  EXPECT_EQ(capture.Lines().size(), 1u);
}

// This test does not use the fixture, so it saves and restores the variable itself.
TEST(PreferencesPath, ARelativeConfigHomeIsIgnored) {
  std::optional<std::string> previous;
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous = old;
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  fs::path path = Preferences::DefaultPath();
  if (previous) {
    setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_TRUE(path.is_absolute());
  // Going up two levels skips the file name and the program's folder, leaving the folder used in
  // place of the relative one.
  EXPECT_EQ(path.parent_path().parent_path().filename(), ".config");
}

} // namespace
} // namespace engine
