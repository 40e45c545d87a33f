#include "presentation/SetArabicText.h"

#include "engine/Label.h"
#include "engine/RightToLeftText.h"
#include "engine/SceneObject.h"

namespace trix {

void SetArabicText::OnStart() {
  if (auto* label = GetComponent<engine::Label>()) {
    label->SetText(engine::ShapeRightToLeft(text, {.hideDiacritics = true, .hinduDigits = true}));
  }
}

} // namespace trix
