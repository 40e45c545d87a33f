/*
 * Reads and writes one string in the page's localStorage through two small JavaScript functions. A
 * storage that is missing or refuses comes back as a null pointer or 0, so no JavaScript exception
 * reaches the C++ side.
 */
#include "engine/web/LocalStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace engine::web {
namespace {

// clang-format off
// Storage may be missing or refused (private windows): then nothing is stored.
EM_JS(char*, trix_storage_read, (const char* key), {
  let value = null;
  try { value = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
  if (value === null) return 0;
  const bytes = lengthBytesUTF8(value) + 1;
  const out = _malloc(bytes);
  stringToUTF8(value, out, bytes);
  return out;
});

EM_JS(int, trix_storage_write, (const char* key, const char* text), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text)); return 1; } catch (e) { return 0; }
});
// clang-format on

} // namespace

// A key stored with empty text gives an empty string; only an absent key or a failed read gives
// nullopt.
std::optional<std::string> LocalStorage::Read() const {
  char* value = trix_storage_read(_key.c_str());
  if (!value) return std::nullopt;
  std::string text(value);
  // The page side took this block with _malloc, so it is released here once text holds its own
  // copy.
  std::free(value);
  return text;
}

bool LocalStorage::Write(const std::string& text) { return trix_storage_write(_key.c_str(), text.c_str()) != 0; }

} // namespace engine::web
