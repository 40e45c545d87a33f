#pragma once
// A role's deployment settings file (TOML). Readers leave a setting at its
// default when the key is missing; a key of the wrong type or out of range,
// and a key no reader asked for, become errors that name file, key and problem.
// A default-constructed ConfigFile stands for "no file": every key is missing.

#include <climits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml.hpp>

#include "net/core/Property.h"

namespace Corvane {

class ConfigFile {
 public:
  ConfigFile() = default;

  // Parses the file; on failure returns nothing and sets error to a message naming the file.
  static std::optional<ConfigFile> Load(const std::string& path, std::string& error);
  static std::optional<ConfigFile> Parse(std::string_view text, const std::string& name, std::string& error);

  const std::string& Path() const { return _path; }
  bool HasFile() const { return _root.is_table(); }
  bool Has(std::string_view key) const;

  void Read(std::string_view key, std::string& value);
  void Read(std::string_view key, bool& value);
  void Read(std::string_view key, int& value, int min = INT_MIN, int max = INT_MAX);
  void ReadPort(std::string_view key, int& value) { Read(key, value, 0, 65535); }
  // A number of seconds, integer or not, within [min, max].
  void ReadSeconds(std::string_view key, double& value, double min, double max);
  // An array of strings.
  void Read(std::string_view key, std::vector<std::string>& values);
  // A string naming a file; a relative path is taken from the folder of this file.
  void ReadPath(std::string_view key, std::string& value);
  // One of choices, by name; value becomes the matching choice's second.
  template <class Enum>
  void ReadChoice(std::string_view key, Enum& value, const std::vector<std::pair<std::string, Enum>>& choices);
  // An array of tables whose keys are exactly fields; each element is one row of strings in fields order.
  void ReadRows(std::string_view key, const std::vector<std::string>& fields,
                std::vector<std::vector<std::string>>& rows);

  // [[key]] tables of exactly name and value, in file order.
  void ReadProperties(std::string_view key, std::vector<Property>& properties);

  // A key the caller refuses with its own problem text.
  void AddError(std::string_view key, std::string_view problem);
  // Records an error for every key no reader has asked for (call after all readers).
  void RejectUnknownKeys();

  const std::vector<std::string>& Errors() const { return _errors; }
  bool Ok() const { return _errors.empty(); }

 private:
  const toml::value* Find(std::string_view key);
  void AddError(const toml::value* at, std::string_view key, std::string_view problem);
  bool ReadChoiceName(std::string_view key, const std::vector<std::string>& names, std::size_t& index);

  std::string _path;
  toml::value _root;
  std::set<std::string, std::less<>> _asked;
  std::vector<std::string> _errors;
};

template <class Enum>
void ConfigFile::ReadChoice(std::string_view key, Enum& value,
                            const std::vector<std::pair<std::string, Enum>>& choices) {
  std::vector<std::string> names;
  for (const auto& choice : choices) names.push_back(choice.first);
  std::size_t index = 0;
  if (ReadChoiceName(key, names, index)) value = choices[index].second;
}

} // namespace Corvane
