/*
 * Looks a term up by exact match in a small fixed table and returns a copy of its text in the
 * current language. Display text goes through the same lookup and then, for Arabic, through
 * right-to-left shaping.
 */
#include "engine/media/Localization.h"

#include <array>

#include "engine/media/RightToLeftText.h"

namespace engine {
namespace {

// A term, what an English reader sees for it, and its Arabic.
struct Term {
  std::string_view term;
  std::string_view english;
  std::string_view arabic;
};

constexpr std::array<Term, 7> kTerms{{
    {"King Of Hearts", "King of Hearts", "ملك الكبة"},
    {"Queens", "Queens", "البنات"},
    {"Latches", "Latches", "اللطوش"},
    {"Trix", "Trix", "تركس"},
    {"Diamond", "Diamonds", "الديناري"},
    {"My Kingdom", "My Kingdom", "مملكتي"},
    {"chooses this round", "chooses this round", "يختار هذه الجولة"},
}};

} // namespace

std::string Localization::GetTranslation(std::string_view term) const {
  for (const Term& t : kTerms) {
    if (t.term == term) return std::string(_language == Language::Arabic ? t.arabic : t.english);
  }
  return std::string(term);
}

std::string Localization::GetDisplayText(std::string_view term) const {
  std::string text = GetTranslation(term);
  // An unknown term comes back as it was, possibly in Latin letters, so the text is checked as
  // well as the language.
  if (_language == Language::Arabic && HasRightToLeftLetters(text)) return ShapeRightToLeft(text);
  return text;
}

// Matching is case-sensitive, so "AR" fails; on failure out keeps its value.
bool Localization::ParseLanguage(std::string_view code, Language& out) {
  if (code == "en") {
    out = Language::English;
    return true;
  }
  if (code == "ar") {
    out = Language::Arabic;
    return true;
  }
  return false;
}

} // namespace engine
