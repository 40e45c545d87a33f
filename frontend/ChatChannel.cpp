#include "frontend/ChatChannel.h"

#include "engine/scene/Ref.h"
#include "frontend/ChatDialog.h"
#include "services/chat/ChatClientAddon.h"

namespace trix {

void BindChatChannel(ChatDialog& dialog, const std::function<ChatClientAddon*()>& findAddon,
                     const std::string& channel) {
  dialog.onSendButtonPressed = [findAddon, channel](const std::string& text) {
    if (text.empty()) return;
    if (auto* addon = findAddon()) addon->SendPublicChatMessage(channel, text);
  };
  ChatClientAddon* addon = findAddon();
  if (!addon) return;
  // The addon outlives the window (it keeps the last action a screen set): the action holds
  // the window by a link that knows when it is gone.
  engine::Ref<ChatDialog> window(&dialog);
  addon->onReceivedPublicChatText = [window, channel](const std::string& received, const std::string& sender,
                                                      const std::string& text) {
    if (received != channel) return;
    if (auto* open = window.Get()) open->WriteText(sender + ": " + text);
  };
}

} // namespace trix
