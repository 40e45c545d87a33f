#pragma once
// What a new account's name and e-mail may be. A name must travel in a login answer and
// in every chat line and room roster it appears in, show as itself, and never pass for
// a guest; so the checks refuse what is too long, control characters (NUL included),
// bidirectional embeddings, overrides and isolates, line separators, the roster's comma
// in a name, and bytes that are not UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/client/AuthenticationClientOperations.h"

namespace trix {

class AccountNames {
 public:
  static constexpr std::size_t MaxUsernameBytes = 64;
  static constexpr std::size_t MaxEmailBytes = 254;

  // The refusal of a registration for its e-mail and name, before the database is asked:
  // an e-mail that is blank or not acceptable: MissingEmailAddress; a name that is blank
  // or not acceptable: MissingUsername; the guests' name: AlreadyExistingUsername; a blank
  // password: MissingPassword (checked in that order).
  static std::optional<Corvane::RegistrationError> CheckRegistration(std::string_view email, std::string_view username,
                                                                     std::string_view password,
                                                                     std::string_view guestName);

  // The name a guest is shown by: the name it chose when that is acceptable as an account
  // name would be (guestName otherwise), with " (2)", " (3)" ... added when a player of that
  // name is already present, so two people never look alike. taken(name) says whether a
  // present player bears the name.
  template <class Taken>
  static std::string GuestDisplayName(std::string_view chosen, std::string_view guestName, Taken&& taken);

  // UTF-8 without control characters, bidirectional controls or line separators.
  static bool IsPlainText(std::string_view text);
  static bool IsAcceptableName(std::string_view name);
};

template <class Taken>
std::string AccountNames::GuestDisplayName(std::string_view chosen, std::string_view guestName, Taken&& taken) {
  const std::string base(IsAcceptableName(chosen) ? chosen : guestName);
  if (!taken(base)) return base;
  for (int copy = 2;; ++copy) {
    std::string numbered = base + " (" + std::to_string(copy) + ")";
    if (!taken(numbered)) return numbered;
  }
}

} // namespace trix
