/*
 * Stacks the children by carrying a running offset down the list, then sizes the content from
 * where that offset ends.
 */
#include "frontend/StackLayout.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace trix {

void StackLayout::Arrange() {
  auto* content = GetObject().GetComponent<engine::RectTransform>();
  if (!content) return;
  float y = Padding;
  bool any = false;
  for (auto* child : GetObject().GetChildren()) {
    if (child->IsDestroyed() || !child->IsActiveSelf()) continue;
    auto* rect = child->GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const float height = rect->SizeDelta().y;
    rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f})
        .SetPivot({0.5f, 1.0f})
        .SetAnchoredPosition({0.0f, -y})
        .SetSizeDelta({-2.0f * Padding, height});
    y += height + Spacing;
    any = true;
  }
  // Takes back the gap after the last child: two children 40 high with the default spacing give
  // 104 - 8 + 8 = 104, and an empty list gives 16.
  content->SetSizeDelta({content->SizeDelta().x, (any ? y - Spacing : y) + Padding});
}

} // namespace trix
