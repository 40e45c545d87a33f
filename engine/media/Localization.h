#pragma once
// Localization lookup of the table's terms. Unknown terms come back unchanged,
// so a missing translation shows the English term rather than nothing.

#include <string>
#include <string_view>

namespace engine {

enum class Language { English, Arabic };

class Localization {
 public:
  explicit Localization(Language language = Language::English) : _language(language) {}

  Language CurrentLanguage() const { return _language; }
  void SetLanguage(Language language) { _language = language; }

  // The term in the current language, in logical order.
  std::string GetTranslation(std::string_view term) const;
  // The same, ready for a label: right-to-left text is shaped and reordered.
  std::string GetDisplayText(std::string_view term) const;

  // "en" / "ar"; false for anything else.
  static bool ParseLanguage(std::string_view code, Language& out);

 private:
  Language _language;
};

} // namespace engine
