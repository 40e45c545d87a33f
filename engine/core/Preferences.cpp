/*
 * Holds integer and string values in a map and mirrors the whole map as TOML text in a file or a
 * PreferencesStore; whether _store is set picks the back end. The constructors load once, and
 * after that the getters read memory alone. Setters and deletions change the map first and then
 * call Save, which rewrites the full text, so a failed write leaves the new value in memory.
 */
#include "engine/core/Preferences.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <toml.hpp>

#include "engine/core/Debug.h"

namespace engine {

namespace fs = std::filesystem;

Preferences::Preferences(fs::path file) : _file(std::move(file)) { Load(); }

Preferences::Preferences(std::unique_ptr<PreferencesStore> store) : _store(std::move(store)) { Load(); }

fs::path Preferences::DefaultPath(std::string_view program) {
  fs::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Relative values are invalid by the base-directory rules and are ignored.
  if (config && *config && fs::path(config).is_absolute()) {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = fs::current_path() / ".config";
  }
  return base / std::string(program) / "preferences.toml";
}

void Preferences::Load() {
  std::optional<std::string> stored;
  if (_store) {
    stored = _store->Read();
    // Nothing stored yet is the normal first run: the map stays empty and no error is logged.
    if (!stored) return;
  } else {
    // The error_code overload keeps a failing check from throwing out of the constructor, as this
    // line is outside the try block.
    std::error_code error;
    if (!fs::exists(_file, error)) return;
  }
  const std::string name = _store ? _store->Name() : _file.string();
  try {
    std::istringstream in(stored.value_or(std::string()));
    const toml::value data = _store ? toml::parse(in, name) : toml::parse(name);
    for (const auto& [key, value] : data.as_table()) {
      if (value.is_integer()) {
        _values[key] = value.as_integer();
      } else if (value.is_string()) {
        _values[key] = value.as_string().str;
      }
      // Other kinds are not ours: ignored, and dropped at the next write.
    }
  } catch (const std::exception& failure) {
    // Drops whatever was taken over before the failure, so a load gives all of its values or none.
    _values.clear();
    std::string reason = failure.what();
    // Parser messages can span several lines; the log keeps the first. Without a newline, find
    // gives npos and substr keeps the whole text.
    std::size_t end = reason.find('\n');
    Debug::LogError("The preferences file " + name + " is damaged and was ignored (" + reason.substr(0, end) +
                    "); it will be replaced at the next change");
  }
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  // The map's transparent comparison looks up the string_view directly, without building a string.
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const auto* value = std::get_if<std::int64_t>(&it->second);
  return value ? static_cast<int>(*value) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::string(defaultValue);
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) {
  // Replaces the type along with the value: a key that held a string holds an integer afterwards,
  // and GetString then yields its default.
  _values.insert_or_assign(std::string(key), static_cast<std::int64_t>(value));
  Save();
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  _values.insert_or_assign(std::string(key), std::string(value));
  Save();
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  // An absent key changes nothing, so the write is skipped.
  if (it == _values.end()) return;
  _values.erase(it);
  Save();
}

void Preferences::DeleteAll() {
  _values.clear();
  Save();
}

bool Preferences::Save() const {
  toml::table table;
  for (const auto& [key, value] : _values) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      table.emplace(key, *number);
    } else {
      // The variant has two alternatives, so what is not an integer must be a string and std::get
      // cannot throw.
      table.emplace(key, std::get<std::string>(value));
    }
  }
  std::ostringstream text;
  text << toml::value(std::move(table));
  if (_store) {
    if (_store->Write(text.str())) return true;
    Debug::LogError("The preferences could not be written to " + _store->Name() +
                    "; the values stay for this session only");
    return false;
  }
  return WriteFile(text.str());
}

bool Preferences::WriteFile(const std::string& bytes) const {
  std::error_code error;
  // A failure is not checked here: if the folder is missing, opening the temporary file below
  // fails and is reported there.
  fs::create_directories(_file.parent_path(), error);
  fs::path temporary = _file;
  // The process id keeps two processes from writing into the same temporary file. It sits beside
  // the target because a rename cannot cross file systems.
  temporary += ".tmp" + std::to_string(::getpid());
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  // The order matters: fflush hands the buffered bytes to the system, fsync pushes them to the
  // disk, and only then may the rename make them the real file. The chain stops at the first
  // failure.
  bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                 ::fsync(::fileno(out)) == 0;
  // Closes the file even after a failed write; a failing close also counts as a failed write.
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
    fs::remove(temporary, error);
    Debug::LogError("The preferences could not be written to " + _file.string() +
                    "; check that its folder can be created and written");
    return false;
  }
  fs::rename(temporary, _file, error);
  if (error) {
    // The text is copied first because the remove below reuses error and would overwrite the
    // reason.
    std::string reason = error.message();
    fs::remove(temporary, error);
    Debug::LogError("The preferences could not be written to " + _file.string() + " (" + reason +
                    "); check that its folder is writable");
    return false;
  }
  return true;
}

} // namespace engine
