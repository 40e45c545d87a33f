#pragma once
// The avatar display names of the three choosers.

#include <array>
#include <string_view>

namespace trix {

inline constexpr std::array<std::string_view, 10> kCircularAvatarNames{"Layla", "Omar",  "Nour", "Karim", "Salma",
                                                                       "Hadi",  "Rania", "Ziad", "Mona",  "Tarek"};
// Also the picture names of the list's items.
inline constexpr std::array<std::string_view, 7> kListAvatarNames{"Layla", "Omar", "Nour", "Karim",
                                                                  "Salma", "Hadi", "Rania"};
inline constexpr std::array<std::string_view, 20> kCharacterAvatarNames{
    "Layla", "Omar", "Nour", "Karim", "Salma", "Hadi",  "Rania", "Ziad", "Mona", "Tarek",
    "Yara",  "Sami", "Dina", "Fadi",  "Lina",  "Nabil", "Huda",  "Rami", "Maya", "Walid"};

} // namespace trix
