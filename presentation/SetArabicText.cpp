/*
 * Shapes the text in OnStart alone, so later changes to it don't reach the label; without a Label
 * nothing happens.
 */
#include "presentation/SetArabicText.h"

#include "engine/media/RightToLeftText.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"

namespace trix {

void SetArabicText::OnStart() {
  if (auto* label = GetComponent<engine::Label>()) {
    label->SetText(engine::ShapeRightToLeft(text, {.hideDiacritics = true, .hinduDigits = true}));
  }
}

} // namespace trix
