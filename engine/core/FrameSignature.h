#pragma once
// A running 64-bit hash of what one frame draws (geometry, pictures, settings), so that a back
// end can tell a frame that shows nothing new and leave the screen as it is.
//
//   FrameSignature signature;
//   signature.Add(vertices.data(), vertices.size() * sizeof(Vertex));
//   if (signature.Value() != shown) { present; shown = signature.Value(); }

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

class FrameSignature {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Eight bytes at a time: a frame's geometry is tens of kilobytes.
    for (; size >= 8; size -= 8, bytes += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes, 8);
      Mix(word);
    }
    std::uint64_t rest = size;
    for (std::size_t i = 0; i < size; ++i) rest = (rest << 8) | bytes[i];
    Mix(rest);
  }
  template <class T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  std::uint64_t Value() const { return _hash; }

 private:
  void Mix(std::uint64_t word) {
    _hash ^= word + 0x9E3779B97F4A7C15ull + (_hash << 6) + (_hash >> 2);
    _hash *= 0xBF58476D1CE4E5B9ull;
    _hash ^= _hash >> 31;
  }
  std::uint64_t _hash = 0xCBF29CE484222325ull;
};

} // namespace engine
