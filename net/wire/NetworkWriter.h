#pragma once
// NetworkWriter: builds one message payload in the wire form every peer speaks.
//
// Field calls (the same names as NetworkReader, so one Serialize template per record
// serves both directions):
//   Packed  - variable-length 32-bit value (1 to 5 bytes; a signed value travels as its
//             two's-complement pattern, so -1 takes five bytes)
//   Int32   - 4 bytes little-endian          Bool   - 1 byte, 1 or 0
//   UInt16  - 2 bytes little-endian
//   Packed(v, min, max), Int32(v, min, max) - the same, bounded: a field that becomes an
//             index or an enumeration; out of range fails the write and the read
//   String  - uint16 byte count + UTF-8 bytes; at most 32767 bytes
//   Array   - uint16 element count + each element; at most 65535 elements
//   Record  - a nested record's own fields, no marker
// A field that cannot be written (a string too long, too many elements) makes the
// writer fail; every later call also returns false and Ok() stays false, so a
// record is either written whole or not at all.
//
// A wire record looks like:
//   struct Property {
//     std::string name, value;
//     template <class Stream> bool Serialize(Stream& s) { return s.String(name) && s.String(value); }
//   };

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {

class NetworkWriter {
 public:
  static constexpr bool IsReading = false;
  static constexpr std::size_t MaxStringBytes = 32767;
  static constexpr std::size_t MaxArrayElements = 65535;

  bool Packed(const std::int32_t& value) { return Packed(static_cast<std::uint32_t>(value)); }
  bool Packed(const std::uint32_t& value);
  bool Int32(const std::int32_t& value);
  // Bounded fields (see NetworkReader): a value the reader would refuse is not written.
  bool Packed(const std::int32_t& value, std::int32_t min, std::int32_t max) {
    return value >= min && value <= max ? Packed(value) : Fail();
  }
  bool Int32(const std::int32_t& value, std::int32_t min, std::int32_t max) {
    return value >= min && value <= max ? Int32(value) : Fail();
  }
  bool Bool(const bool& value);
  bool UInt16(const std::uint16_t& value);
  bool String(const std::string& value);
  bool String(const char* value) { return String(std::string(value ? value : "")); }
  // An absent string is written as the empty one.
  bool String(const std::optional<std::string>& value) { return String(value ? *value : std::string()); }

  // Elements that are records (a Serialize member), packed ints or strings.
  template <class T>
  bool Array(const std::vector<T>& items) {
    return Array(items, [](NetworkWriter& s, T& item) { return s.Element(item); });
  }
  // Elements written by element(writer, item&).
  template <class T, class ElementFn>
  bool Array(const std::vector<T>& items, ElementFn element) {
    if (items.size() > MaxArrayElements) return Fail();
    if (!UInt16(static_cast<std::uint16_t>(items.size()))) return false;
    for (const T& item : items) {
      // Writing never changes the item; Serialize is non-const only because reading shares it.
      if (!element(*this, const_cast<T&>(item))) return Fail();
    }
    return true;
  }

  template <class R>
  bool Record(const R& record) {
    if (!_ok) return false;
    return const_cast<R&>(record).Serialize(*this) ? true : Fail();
  }

  bool Ok() const { return _ok; }
  const std::vector<std::uint8_t>& Data() const { return _data; }
  std::size_t Size() const { return _data.size(); }
  void Clear() {
    _data.clear();
    _ok = true;
  }

 private:
  bool Element(std::int32_t& v) { return Packed(v); }
  bool Element(std::uint32_t& v) { return Packed(v); }
  bool Element(std::string& v) { return String(v); }
  template <class R>
  bool Element(R& record) {
    return Record(record);
  }
  bool Fail() {
    _ok = false;
    return false;
  }
  void Put(std::uint8_t byte) { _data.push_back(byte); }
  void PutLittleEndian(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) Put(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  std::vector<std::uint8_t> _data;
  bool _ok = true;
};

} // namespace Corvane
