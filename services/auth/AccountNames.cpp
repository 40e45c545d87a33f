/*
 * Decides whether the text of a registration is acceptable, decoding it code point by code point
 * and mapping the first failed check to the error the client receives.
 */
#include "services/auth/AccountNames.h"

#include "net/roles/StringUtils.h"
#include "net/wire/Utf8.h"

namespace trix {

using Corvane::RegistrationError;

namespace {

bool Refused(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true; // C0, DEL, C1
  if (c >= 0x202A && c <= 0x202E) return true;                        // embeddings and overrides
  if (c >= 0x2066 && c <= 0x2069) return true;                        // isolates
  return c == 0x2028 || c == 0x2029;                                  // line and paragraph separators
}

bool IsBlank(std::string_view text) { return Corvane::StringUtils::IsNullOrWhitespace(text); }

} // namespace

// Stops at the first malformed sequence or refused character. Empty text passes, so callers that
// need content test for blanks themselves.
bool AccountNames::IsPlainText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = Corvane::Utf8::Next(text, pos);
    if (!c || Refused(*c)) return false;
  }
  return true;
}

// The limit counts bytes, not characters: 64 bytes hold 64 ASCII letters but only 32 two-byte
// ones.
bool AccountNames::IsAcceptableName(std::string_view name) {
  return !IsBlank(name) && name.size() <= MaxUsernameBytes && IsPlainText(name) &&
         name.find(',') == std::string_view::npos;
}

std::optional<RegistrationError> AccountNames::CheckRegistration(std::string_view email, std::string_view username,
                                                                 std::string_view password,
                                                                 std::string_view guestName) {
  // A comma is allowed in an e-mail; only names are tested for it.
  if (IsBlank(email) || email.size() > MaxEmailBytes || !IsPlainText(email))
    return RegistrationError::MissingEmailAddress;
  if (!IsAcceptableName(username)) return RegistrationError::MissingUsername;
  // An empty guestName switches this comparison off.
  if (!guestName.empty() && username == guestName) return RegistrationError::AlreadyExistingUsername;
  if (IsBlank(password)) return RegistrationError::MissingPassword;
  return std::nullopt;
}

} // namespace trix
