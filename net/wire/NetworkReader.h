#pragma once
// NetworkReader: reads one message payload written by NetworkWriter (see there for the
// field forms). It never reads past the bytes it was given: a field whose bytes are not
// all there, a string count above 32767 or a string that is not well-formed UTF-8, an unknown packed-int prefix or an
// element that cannot be read makes the reader fail; it stays failed and every later call returns false, so `if
// (!record.Serialize(reader)) return;` is the whole error handling. Count 0 reads back as the empty string or array,
// never as absent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Corvane {

class NetworkReader {
 public:
  static constexpr bool IsReading = true;
  static constexpr std::size_t MaxStringBytes = 32767;

  NetworkReader() = default;
  NetworkReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  explicit NetworkReader(std::span<const std::uint8_t> bytes) : _data(bytes.data()), _size(bytes.size()) {}

  bool Packed(std::int32_t& value);
  bool Packed(std::uint32_t& value);
  bool Int32(std::int32_t& value);
  // Fields that become an index or an enumeration: a value outside [min, max] fails the
  // read like a cut-short field, and value is left as it was.
  bool Packed(std::int32_t& value, std::int32_t min, std::int32_t max);
  bool Int32(std::int32_t& value, std::int32_t min, std::int32_t max);
  bool Bool(bool& value);
  bool UInt16(std::uint16_t& value);
  bool String(std::string& value);
  bool String(std::optional<std::string>& value);

  template <class T>
  bool Array(std::vector<T>& items) {
    return Array(items, [](NetworkReader& s, T& item) { return s.Element(item); });
  }
  template <class T, class ElementFn>
  bool Array(std::vector<T>& items, ElementFn element) {
    std::uint16_t count = 0;
    if (!UInt16(count)) return false;
    std::vector<T> read;
    // A hostile count must not make us allocate more than the payload could hold.
    read.reserve(count < Remaining() ? count : Remaining());
    for (std::uint16_t i = 0; i < count; ++i) {
      T item{};
      if (!element(*this, item)) return Fail();
      read.push_back(std::move(item));
    }
    items = std::move(read);
    return true;
  }

  template <class R>
  bool Record(R& record) {
    if (!_ok) return false;
    return record.Serialize(*this) ? true : Fail();
  }

  bool Ok() const { return _ok; }
  std::size_t Remaining() const { return _size - _pos; }
  std::size_t Position() const { return _pos; }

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
  // Takes n bytes or fails without moving.
  bool Take(std::size_t n, const std::uint8_t*& at);

  const std::uint8_t* _data = nullptr;
  std::size_t _size = 0;
  std::size_t _pos = 0;
  bool _ok = true;
};

} // namespace Corvane
