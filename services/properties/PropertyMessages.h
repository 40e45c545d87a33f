/*
 * Each record names its fields once, in a Serialize template that works with whatever stream type
 * it is given, so the order of the calls is the order on the wire.
 */
#pragma once
// Wire records of the property service (types in DatabaseNetworkProtocol).

#include <cstdint>
#include <string>

namespace trix {

struct RequestIntPropertyMessage {
  std::string name; // the property key
  std::int32_t defaultValue = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    // The chain stops at the first field that fails, leaving defaultValue unprocessed.
    return s.String(name) && s.Packed(defaultValue);
  }
};

struct RequestStringPropertyMessage {
  std::string name;
  std::string defaultValue;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(name) && s.String(defaultValue);
  }
};

struct ResponseIntPropertyMessage {
  std::int32_t value = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(value);
  }
};

struct ResponseStringPropertyMessage {
  std::string value;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(value);
  }
};

} // namespace trix
