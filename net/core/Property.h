#pragma once
// Property: a name and value pair carried by rooms. Equal when both are equal, byte for
// byte (case-sensitive).

#include <string>

namespace Corvane {

struct Property {
  std::string name;
  std::string value;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(name) && s.String(value);
  }

  friend bool operator==(const Property&, const Property&) = default;
};

} // namespace Corvane
