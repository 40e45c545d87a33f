/*
 * Drives the chat window: visibility goes through one display group and the open flag, typed text
 * leaves through a callback, and received lines become copies of a template object in the scroll
 * list. The send button and a submitted edit end in the same send step, so the field is emptied
 * and focused again either way.
 */
#include "frontend/ChatDialog.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextField.h"
#include "frontend/StackLayout.h"

namespace trix {

// The flag changes even when there is no display group, so Switch keeps alternating between the
// two states.
void ChatDialog::Show(bool visible) {
  if (auto* group = displayGroup.Get()) {
    group->SetAlpha(visible ? 1.0f : 0.0f);
    group->SetInteractable(visible);
    group->SetBlocksPointer(visible);
  }
  open = visible;
}

void ChatDialog::Open() { Show(true); }
void ChatDialog::Close() { Show(false); }

void ChatDialog::Switch() {
  if (open) {
    Close();
  } else {
    Open();
  }
}

void ChatDialog::OnSendButtonPressed() {
  auto* field = textInputField.Get();
  const std::string text = field ? field->Text() : std::string();
  // Empty text is handed on too, so whoever sets the callback has to filter it. The check matters
  // because calling an empty std::function throws.
  if (onSendButtonPressed) onSendButtonPressed(text);
  if (field) {
    field->SetText("");
    field->Focus();
  }
}

void ChatDialog::OnChatInputFieldEditEnded() {
  if (engine::Input::Of(GetWorld()).GetSubmitDown()) OnSendButtonPressed();
}

void ChatDialog::WriteText(const std::string& text) {
  auto* line = textTemplate.Get();
  auto* content = scrollViewContent.Get();
  if (!line || !content) return;
  auto& copy = GetScenes().Instantiate(*line, content);
  // The copy is switched on by itself, so the template can stay inactive.
  copy.SetActive(true);
  if (auto* label = copy.GetComponentInChildren<engine::Label>(true)) label->SetText(text);
  // The list's size must count the new line before the glide starts, or the scroll view
  // would find itself at its end already and stop.
  if (auto* layout = content->GetComponent<StackLayout>()) layout->Arrange();
  if (auto* scroll = scrollRect.Get()) scroll->SetVelocity({0.0f, kNewLineScrollSpeed});
}

} // namespace trix
