/*
 * Decides whether a text has the form of an e-mail address by splitting it at the first "@",
 * checking the left side character by character and the right side label by label. The helpers
 * work on views into the caller's text and copy nothing.
 */
#include "frontend/EmailAddress.h"

namespace trix {
namespace {

// Compares plain character ranges, so the result does not depend on the locale.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsLocalChar(char c) {
  return IsAlnum(c) || std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// One or more runs of allowed characters, separated by single dots.
bool IsLocalPart(std::string_view text) {
  // With dots at both ends ruled out here, a doubled dot is the only empty run left for the loop
  // to catch, as in "a..b".
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char previous = '\0';
  for (char c : text) {
    if (c == '.') {
      if (previous == '.') return false;
    } else if (!IsLocalChar(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

// Letters and digits, inner hyphens allowed.
bool IsLabel(std::string_view label) {
  if (label.empty() || !IsAlnum(label.front()) || !IsAlnum(label.back())) return false;
  for (char c : label) {
    if (!IsAlnum(c) && c != '-') return false;
  }
  return true;
}

// Two labels or more, separated by dots.
bool IsDomain(std::string_view text) {
  int labels = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    // For the last label find returns npos and substr takes the whole rest. "mail.example.com"
    // gives three labels and passes, "localhost" gives one and fails, and "a.b." fails on the
    // empty label after its last dot.
    if (!IsLabel(text.substr(0, dot))) return false;
    ++labels;
    if (dot == std::string_view::npos) return labels >= 2;
    text.remove_prefix(dot + 1);
  }
}

} // namespace

bool MatchesEmailPattern(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  // A second "@" ends up in the domain part, where IsLabel refuses it.
  return IsLocalPart(text.substr(0, at)) && IsDomain(text.substr(at + 1));
}

} // namespace trix
