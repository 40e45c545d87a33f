/*
 * Encodes fields by appending to one growing buffer. Each write first checks the failure flag, so
 * nothing is appended after a failure until Clear resets it.
 */
#include "net/wire/NetworkWriter.h"

namespace Corvane {

bool NetworkWriter::Packed(const std::uint32_t& value) {
  if (!_ok) return false;
  const std::uint32_t v = value;
  // Picks the shortest form, and the limits must match NetworkReader::Packed: 240 takes one byte,
  // 2287 becomes 248, 255, and 2288 becomes 249, 0, 0.
  if (v <= 240) {
    Put(static_cast<std::uint8_t>(v));
  } else if (v <= 2287) {
    Put(static_cast<std::uint8_t>(241 + (v - 240) / 256));
    Put(static_cast<std::uint8_t>((v - 240) % 256));
  } else if (v <= 67823) {
    Put(249);
    Put(static_cast<std::uint8_t>((v - 2288) / 256));
    Put(static_cast<std::uint8_t>((v - 2288) % 256));
  } else if (v <= 16777215) {
    Put(250);
    PutLittleEndian(v, 3);
  } else {
    Put(251);
    PutLittleEndian(v, 4);
  }
  return true;
}

bool NetworkWriter::Int32(const std::int32_t& value) {
  if (!_ok) return false;
  PutLittleEndian(static_cast<std::uint32_t>(value), 4);
  return true;
}

bool NetworkWriter::Bool(const bool& value) {
  if (!_ok) return false;
  Put(value ? 1 : 0);
  return true;
}

bool NetworkWriter::UInt16(const std::uint16_t& value) {
  if (!_ok) return false;
  PutLittleEndian(value, 2);
  return true;
}

bool NetworkWriter::String(const std::string& value) {
  if (!_ok) return false;
  // Refused before the count is written, so no count is left without its text.
  if (value.size() > MaxStringBytes) return Fail();
  UInt16(static_cast<std::uint16_t>(value.size()));
  _data.insert(_data.end(), value.begin(), value.end());
  return true;
}

} // namespace Corvane
