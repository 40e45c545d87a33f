/*
 * Reads settings from TOML text into the caller's variables and gathers the mistakes as messages
 * with file and line, so that one run can report many. Load fetches a file and hands it to Parse;
 * after that each Read method looks up its key through Find, which also notes the key as asked
 * for. An absent key or a bad value leaves the caller's variable as it was, so defaults are set
 * before reading. RejectUnknownKeys must come after the last read, because it reports the keys
 * nobody asked for.
 */
#include "net/roles/ConfigFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Corvane {

namespace {

const char* TypeName(const toml::value& v) {
  switch (v.type()) {
    case toml::value_t::boolean:
      return "a boolean";
    case toml::value_t::integer:
      return "an integer";
    case toml::value_t::floating:
      return "a floating-point number";
    case toml::value_t::string:
      return "a string";
    case toml::value_t::offset_datetime:
    case toml::value_t::local_datetime:
    case toml::value_t::local_date:
    case toml::value_t::local_time:
      return "a date or time";
    case toml::value_t::array:
      return "an array";
    case toml::value_t::table:
      return "a table";
    default:
      return "nothing";
  }
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  // toml11 prefixes its messages with "[error] ".
  const std::string prefix = "[error] ";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line;
}

} // namespace

std::optional<ConfigFile> ConfigFile::Load(const std::string& path, std::string& error) {
  std::error_code ignored;
  // Tested first because opening a folder as a stream can succeed on Linux and would then look
  // like an empty file. A path that does not exist is no folder and falls through to the open
  // below.
  if (std::filesystem::is_directory(path, ignored)) {
    error = path + ": is a folder, not a configuration file; give the path of a .toml file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened for reading; check the path and its permissions";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

std::optional<ConfigFile> ConfigFile::Parse(std::string_view text, const std::string& name, std::string& error) {
  ConfigFile file;
  file._path = name;
  try {
    std::istringstream in{std::string(text)};
    file._root = toml::parse(in, name);
  } catch (const toml::syntax_error& e) {
    // This handler must stand before the general one, which would catch the same exception and
    // lose the line number.
    error = name + ":" + std::to_string(e.location().line()) + ": not valid TOML: " + FirstLine(e.what());
    return std::nullopt;
  } catch (const std::exception& e) {
    error = name + ": not valid TOML: " + FirstLine(e.what());
    return std::nullopt;
  }
  if (!file._root.is_table()) {
    error = name + ": not a TOML table";
    return std::nullopt;
  }
  return file;
}

// Unlike Find, this does not note the key as asked for, so a key that is only tested here is still
// reported by RejectUnknownKeys.
bool ConfigFile::Has(std::string_view key) const { return HasFile() && _root.as_table().count(std::string(key)) != 0; }

const toml::value* ConfigFile::Find(std::string_view key) {
  // Noted before the look-up, whatever its outcome. The pointer returned points into _root and
  // holds only while that tree is unchanged.
  _asked.emplace(key);
  if (!HasFile()) return nullptr;
  const auto& table = _root.as_table();
  auto it = table.find(std::string(key));
  return it == table.end() ? nullptr : &it->second;
}

void ConfigFile::AddError(const toml::value* at, std::string_view key, std::string_view problem) {
  std::ostringstream out;
  out << _path;
  // A message looks like "a.toml:12: key 'port': ..."; the line is left out when there is no value
  // to point at or its position is unknown.
  if (at != nullptr && at->location().line() > 0) out << ':' << at->location().line();
  out << ": key '" << key << "': " << problem;
  _errors.push_back(out.str());
}

void ConfigFile::AddError(std::string_view key, std::string_view problem) {
  const toml::value* at = nullptr;
  if (HasFile()) {
    // Looked up directly and not through Find, so that reporting a problem does not mark the key
    // as asked for.
    auto it = _root.as_table().find(std::string(key));
    if (it != _root.as_table().end()) at = &it->second;
  }
  AddError(at, key, problem);
}

void ConfigFile::Read(std::string_view key, std::string& value) {
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_string()) return AddError(v, key, std::string("expected a string, found ") + TypeName(*v));
  value = v->as_string().str;
}

void ConfigFile::ReadPath(std::string_view key, std::string& value) {
  std::string text;
  // Read returns nothing, so a grown error list is the sign that it failed; without the comparison
  // below, a value of the wrong type would replace the caller's path with an empty one.
  const std::size_t errors = _errors.size();
  if (Find(key) == nullptr) return;
  Read(key, text);
  if (_errors.size() != errors) return;
  std::filesystem::path path(text);
  // Relative paths count from the configuration file's folder, not the working directory: "../web"
  // in /etc/game/a.toml becomes /etc/web. An empty text stays empty instead of turning into that
  // folder.
  if (!text.empty() && path.is_relative()) path = std::filesystem::path(_path).parent_path() / path;
  value = path.lexically_normal().string();
}

void ConfigFile::Read(std::string_view key, bool& value) {
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_boolean()) {
    return AddError(v, key, std::string("expected true or false, found ") + TypeName(*v));
  }
  value = v->as_boolean();
}

void ConfigFile::Read(std::string_view key, int& value, int min, int max) {
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_integer()) return AddError(v, key, std::string("expected an integer, found ") + TypeName(*v));
  const auto number = v->as_integer();
  // Checked while the number is still 64 bits wide; narrowed first, 4294967297 would become 1 and
  // pass.
  if (number < min || number > max) {
    std::ostringstream problem;
    problem << number << " is out of range (" << min << " to " << max << ")";
    return AddError(v, key, problem.str());
  }
  value = static_cast<int>(number);
}

void ConfigFile::ReadSeconds(std::string_view key, double& value, double min, double max) {
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  double seconds = 0;
  // Whole numbers are taken as well, so both 5 and 5.0 are good.
  if (v->is_integer()) {
    seconds = static_cast<double>(v->as_integer());
  } else if (v->is_floating()) {
    seconds = v->as_floating();
  } else {
    return AddError(v, key, std::string("expected a number of seconds, found ") + TypeName(*v));
  }
  // Written as a negation so that nan, which TOML allows, is refused: both comparisons are false
  // for it.
  if (!(seconds >= min && seconds <= max)) {
    std::ostringstream problem;
    problem << seconds << " is out of range (" << min << " to " << max << " seconds)";
    return AddError(v, key, problem.str());
  }
  value = seconds;
}

void ConfigFile::Read(std::string_view key, std::vector<std::string>& values) {
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_array()) return AddError(v, key, std::string("expected an array of strings, found ") + TypeName(*v));
  // Gathered aside, so a bad element leaves the caller's list whole and not half filled.
  std::vector<std::string> result;
  const auto& array = v->as_array();
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_string()) {
      // Names the element counting from 0, so "hosts[2]" is the third, and gives the element's own
      // line in a long array.
      return AddError(&array[i], std::string(key) + "[" + std::to_string(i) + "]",
                      std::string("expected a string, found ") + TypeName(array[i]));
    }
    result.push_back(array[i].as_string().str);
  }
  values = std::move(result);
}

bool ConfigFile::ReadChoiceName(std::string_view key, const std::vector<std::string>& names, std::size_t& index) {
  // False means either an absent key or a bad value; only the bad value adds an error. In both
  // cases index is left alone.
  const toml::value* v = Find(key);
  if (v == nullptr) return false;
  std::ostringstream known;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names give "a", "b" or "c", and two give "a" or "b"; a single name stands alone
    // because the first position is tested before the last.
    known << (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") << '"' << names[i] << '"';
  }
  if (v->is_string()) {
    auto it = std::find(names.begin(), names.end(), v->as_string().str);
    if (it != names.end()) {
      index = static_cast<std::size_t>(it - names.begin());
      return true;
    }
    AddError(v, key, "'" + v->as_string().str + "' is not one of " + known.str());
    return false;
  }
  AddError(v, key, std::string("expected one of ") + known.str() + ", found " + TypeName(*v));
  return false;
}

void ConfigFile::ReadRows(std::string_view key, const std::vector<std::string>& fields,
                          std::vector<std::vector<std::string>>& rows) {
  // Each row holds its strings in the order of fields, whatever the order in the file, so callers
  // can pick them by position. The first mistake ends the reading and leaves the caller's rows
  // untouched.
  const toml::value* v = Find(key);
  if (v == nullptr) return;
  std::string keys;
  for (const auto& field : fields) keys += " '" + field + "'";
  if (!v->is_array()) {
    return AddError(v, key, "expected an array of tables with the keys" + keys + ", found " + TypeName(*v));
  }
  std::vector<std::vector<std::string>> result;
  const auto& array = v->as_array();
  for (std::size_t i = 0; i < array.size(); ++i) {
    const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
    const toml::value& element = array[i];
    if (!element.is_table()) {
      AddError(&element, where, "expected a table, found " + std::string(TypeName(element)));
      return;
    }
    std::vector<std::string> row;
    for (const auto& field : fields) {
      auto it = element.as_table().find(field);
      if (it == element.as_table().end()) {
        AddError(&element, where, "missing the key '" + field + "'");
        return;
      }
      if (!it->second.is_string()) {
        AddError(&it->second, where + "." + field, std::string("expected a string, found ") + TypeName(it->second));
        return;
      }
      row.push_back(it->second.as_string().str);
    }
    // The fields asked for are all present by now, so this pass looks for extras.
    for (const auto& [name, item] : element.as_table()) {
      if (std::find(fields.begin(), fields.end(), name) == fields.end()) {
        AddError(&item, where + "." + name, "unknown key; expected only" + keys);
        return;
      }
    }
    result.push_back(std::move(row));
  }
  rows = std::move(result);
}

void ConfigFile::ReadProperties(std::string_view key, std::vector<Property>& properties) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t errors = _errors.size();
  // An absent key and an empty array would both give no rows, yet they differ: the first keeps the
  // caller's properties, the second clears them. Since ReadRows is not reached for an absent key,
  // it is noted by hand.
  if (!Has(key)) {
    _asked.emplace(key);
    return;
  }
  ReadRows(key, {"name", "value"}, rows);
  if (_errors.size() != errors) return;
  properties.clear();
  // Both places exist because ReadRows puts exactly one string per field into a row.
  for (auto& row : rows) properties.push_back(Property{std::move(row[0]), std::move(row[1])});
}

void ConfigFile::RejectUnknownKeys() {
  if (!HasFile()) return;
  std::vector<std::pair<std::uint_least32_t, std::string>> unknown;
  // Looks at the top level of the file only; keys inside array rows are checked by ReadRows.
  for (const auto& [name, item] : _root.as_table()) {
    if (_asked.count(name) == 0) unknown.emplace_back(item.location().line(), name);
  }
  // Pairs compare by line first, so the messages follow the file whatever order the table keeps.
  std::sort(unknown.begin(), unknown.end());
  for (const auto& [line, name] : unknown) {
    std::ostringstream out;
    out << _path << ':' << line << ": key '" << name << "': unknown setting for this server; check its spelling";
    _errors.push_back(out.str());
  }
}

} // namespace Corvane
