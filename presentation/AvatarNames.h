#pragma once
// The avatar display names of the three choosers, and the wrap of their indices.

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

// index mod size in [0, size), so stepping left from 0 lands on the last entry; 0 for no entries.
inline int WrapIndex(int index, int size) {
  if (size <= 0) return 0;
  const int r = index % size;
  return r < 0 ? r + size : r;
}

} // namespace trix
