#pragma once
// The chat window (scene "GameClient_ChatDialog"): a scrolling list of lines, a text field,
// send and close buttons. It knows nothing of the network: the screen that opened it sets
// onSendButtonPressed and writes the lines it receives with WriteText.
//
// It starts hidden. Close() makes its display group invisible, not interactable and
// transparent to the pointer; Open() undoes that; the window stays loaded either way.

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextField.h"

namespace trix {

class ChatDialog : public engine::Component {
 public:
  // Set by the scene: one line (an object with a Label), the list and its scroll view, the field.
  engine::Ref<engine::SceneObject> textTemplate;
  engine::Ref<engine::ScrollArea> scrollRect;
  engine::Ref<engine::SceneObject> scrollViewContent;
  engine::Ref<engine::TextField> textInputField;
  engine::Ref<engine::DisplayGroup> displayGroup;

  std::function<void(const std::string&)> onSendButtonPressed;
  bool open = true;

  // The glide towards the newest line, in units per second.
  static constexpr float kNewLineScrollSpeed = 1000.0f;

  void Open();
  void Close();
  void Switch();
  void OnCloseButtonPressed() { Close(); }
  void OnSendButtonPressed();
  // The field's end of editing: sends only when "Submit" went down in this frame.
  void OnChatInputFieldEditEnded();
  void WriteText(const std::string& text);

 protected:
  void OnCreate() override { Close(); }

 private:
  void Show(bool visible);
};

} // namespace trix
