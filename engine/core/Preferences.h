#pragma once
// Persisted key-value preferences: integer and string values in one file.
//
//   Preferences prefs(Preferences::DefaultPath());
//   prefs.GetInt("IsMusicEnabled", 1)     every read names its default; an absent key (or one
//   prefs.GetString("AvatarName", "Guest")  of the other type) yields it and writes nothing
//   prefs.SetInt(key, v), SetString(key, v), DeleteKey(key), DeleteAll(), HasKey(key)
//   Every change is written at once, atomically: a temporary file beside it, then a rename,
//   so a crash leaves either the old or the new file, never half of one.
//
// DefaultPath(program = "trix"): $XDG_CONFIG_HOME/<program>/preferences.toml when
// XDG_CONFIG_HOME is an absolute path, else ~/.config/<program>/preferences.toml.
// The file is TOML: a table of integers and strings. A damaged or unreadable file is reported
// once (one error line) and treated as empty; the next change replaces it. A failed write is
// reported with an error line and the values stay in memory.
//
// A program without a file system of its own (the browser) gives a PreferencesStore
// instead of a path: the same TOML text is read from it once and written to it at every change.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Where the preferences' text lives when it is not a file.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;
  // Named in error lines.
  virtual std::string Name() const = 0;
  // Absent when nothing was stored yet.
  virtual std::optional<std::string> Read() const = 0;
  virtual bool Write(const std::string& text) = 0;
};

class Preferences {
 public:
  explicit Preferences(std::filesystem::path file);
  explicit Preferences(std::unique_ptr<PreferencesStore> store);

  static std::filesystem::path DefaultPath(std::string_view program = "trix");
  // Empty with a store.
  const std::filesystem::path& File() const { return _file; }

  int GetInt(std::string_view key, int defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  bool HasKey(std::string_view key) const { return _values.contains(key); }

  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file now; false (with an error line) when it could not be written.
  bool Save() const;

 private:
  void Load();
  bool WriteFile(const std::string& bytes) const;

  std::filesystem::path _file;
  std::unique_ptr<PreferencesStore> _store;
  std::map<std::string, std::variant<std::int64_t, std::string>, std::less<>> _values;
};

} // namespace engine
