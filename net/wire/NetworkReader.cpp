/*
 * Decodes the fields of a payload in the order they were written. Fixed-size, packed and string
 * reads all get their bytes through Take, which checks the bounds and advances the position. A
 * failure there or in a value check sets a flag that makes the reads after it fail too.
 */
#include "net/wire/NetworkReader.h"

#include "net/wire/Utf8.h"

namespace Corvane {

namespace {

// Bytes 0x2C, 0x01 give 0x2C + (0x01 << 8) = 300. Width must not exceed 4, the size of the result.
std::uint32_t LittleEndian(const std::uint8_t* p, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

} // namespace

bool NetworkReader::Take(std::size_t n, const std::uint8_t*& at) {
  // Comparing with what remains avoids computing _pos + n, which could wrap for a huge n.
  if (!_ok || Remaining() < n) return Fail();
  at = _data + _pos;
  _pos += n;
  return true;
}

bool NetworkReader::Packed(std::uint32_t& value) {
  const std::uint8_t* first = nullptr;
  if (!Take(1, first)) return false;
  const std::uint8_t b = *first;
  // The first byte is either the value itself, up to 240, or tells how many bytes follow.
  if (b <= 240) {
    value = b;
    return true;
  }
  if (b <= 248) {
    const std::uint8_t* low = nullptr;
    if (!Take(1, low)) return false;
    // Bytes 248, 255 give 240 + 256 * 7 + 255 = 2287, the top of the two-byte form; the next form
    // starts at 2288.
    value = 240 + 256u * (b - 241u) + *low;
    return true;
  }
  if (b == 249) {
    const std::uint8_t* p = nullptr;
    if (!Take(2, p)) return false;
    value = 2288 + 256u * p[0] + p[1];
    return true;
  }
  // Prefixes 252 to 255 have no meaning here and fail the read.
  const std::size_t width = b == 250 ? 3 : b == 251 ? 4 : 0;
  if (width == 0) return Fail();
  const std::uint8_t* p = nullptr;
  if (!Take(width, p)) return false;
  value = LittleEndian(p, width);
  return true;
}

bool NetworkReader::Packed(std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!Packed(bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool NetworkReader::Int32(std::int32_t& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(4, p)) return false;
  value = static_cast<std::int32_t>(LittleEndian(p, 4));
  return true;
}

bool NetworkReader::Packed(std::int32_t& value, std::int32_t min, std::int32_t max) {
  // Read into a local so that an out-of-range number never reaches the caller's variable.
  std::int32_t read = 0;
  if (!Packed(read)) return false;
  if (read < min || read > max) return Fail();
  value = read;
  return true;
}

bool NetworkReader::Int32(std::int32_t& value, std::int32_t min, std::int32_t max) {
  std::int32_t read = 0;
  if (!Int32(read)) return false;
  if (read < min || read > max) return Fail();
  value = read;
  return true;
}

bool NetworkReader::Bool(bool& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(1, p)) return false;
  // Accepts any nonzero byte as true, though NetworkWriter writes only 1.
  value = *p != 0;
  return true;
}

bool NetworkReader::UInt16(std::uint16_t& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(2, p)) return false;
  value = static_cast<std::uint16_t>(LittleEndian(p, 2));
  return true;
}

bool NetworkReader::String(std::string& value) {
  std::uint16_t count = 0;
  if (!UInt16(count)) return false;
  if (count > MaxStringBytes) return Fail();
  const std::uint8_t* p = nullptr;
  if (!Take(count, p)) return false;
  const std::string_view text(count ? reinterpret_cast<const char*>(p) : "", count);
  // Text fields are UTF-8; anything else is refused here, before it is stored or relayed.
  if (!Utf8::IsValid(text)) return Fail();
  value.assign(text);
  return true;
}

bool NetworkReader::String(std::optional<std::string>& value) {
  // On failure value keeps what it had; on success it is always present, even for count 0.
  std::string text;
  if (!String(text)) return false;
  value = std::move(text);
  return true;
}

} // namespace Corvane
