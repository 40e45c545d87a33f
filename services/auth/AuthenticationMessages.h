/*
 * Defines the records that client and server exchange for login and registration. Each has one
 * Serialize template for both writing and reading, so the order of its calls is the wire format,
 * and the chain stops at the first field that fails. The two responses carry their error enum as a
 * 32-bit integer.
 */
#pragma once
// Wire records of registration, login and guest entry (types in AuthenticationNetworkProtocol).

#include <cstdint>
#include <string>

#include "net/client/AuthenticationClientOperations.h"

namespace trix {

using Corvane::LoginError;
using Corvane::RegistrationError;

struct RequestPlayerLoginMessage {
  bool isAnonymous = false;
  std::string username; // empty for a guest
  std::string password;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Bool(isAnonymous) && s.String(username) && s.String(password);
  }
};

struct ResponsePlayerLoginMessage {
  bool success = false;
  LoginError error = LoginError::DatabaseConnectionError; // 0 on success
  std::string username;                                   // empty on failure

  template <class Stream>
  bool Serialize(Stream& s) {
    auto code = static_cast<std::int32_t>(error);
    if (!(s.Bool(success) && s.Int32(code) && s.String(username))) return false;
    // When writing, code already holds error. When reading, error is assigned only after every
    // field has arrived, so a message that breaks off leaves it unchanged.
    if constexpr (Stream::IsReading) error = static_cast<LoginError>(code);
    return true;
  }
};

struct RequestPlayerRegistrationMessage {
  std::string email;
  std::string username;
  std::string password;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(email) && s.String(username) && s.String(password);
  }
};

struct ResponsePlayerRegistrationMessage {
  bool success = false;
  RegistrationError error = RegistrationError::DatabaseConnectionError; // 0 on success

  template <class Stream>
  bool Serialize(Stream& s) {
    auto code = static_cast<std::int32_t>(error);
    if (!(s.Bool(success) && s.Int32(code))) return false;
    if constexpr (Stream::IsReading) error = static_cast<RegistrationError>(code);
    return true;
  }
};

} // namespace trix
