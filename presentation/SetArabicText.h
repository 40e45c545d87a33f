#pragma once
// Shows its text on the label of the same object, shaped for right-to-left display:
// letters joined, order reversed for display, diacritics hidden, digits as Hindi digits.

#include <string>

#include "engine/scene/Component.h"

namespace trix {

class SetArabicText final : public engine::Copyable<SetArabicText> {
 public:
  SetArabicText() = default;
  explicit SetArabicText(std::string logicalText) : text(std::move(logicalText)) {}

  std::string text; // logical (typing) order

 protected:
  void OnStart() override;
};

} // namespace trix
