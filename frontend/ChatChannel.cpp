/*
 * Connects a chat window with one channel of a chat addon, in both directions. OpenChatWindow()
 * opens the scene and, in its callback, finds the ChatDialog, stores it in the caller's link and
 * passes it to BindChatChannel(). Sending looks the addon up anew for each message, while
 * receiving is one action set on the addon found at binding time.
 */
#include "frontend/ChatChannel.h"

#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/ChatDialog.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "services/chat/ChatClientAddon.h"
#include "table/SceneNames.h"

namespace trix {

void BindChatChannel(ChatDialog& dialog, const std::function<ChatClientAddon*()>& findAddon,
                     const std::string& channel) {
  dialog.onSendButtonPressed = [findAddon, channel](const std::string& text) {
    if (text.empty()) return;
    if (auto* addon = findAddon()) addon->SendPublicChatMessage(channel, text);
  };
  ChatClientAddon* addon = findAddon();
  // With no addon at this moment only the receiving half is left out; the send action above is
  // already set and looks again at each press.
  if (!addon) return;
  // The addon outlives the window (it keeps the last action a screen set): the action holds
  // the window by a link that knows when it is gone.
  engine::Ref<ChatDialog> window(&dialog);
  addon->onReceivedPublicChatText = [window, channel](const std::string& received, const std::string& sender,
                                                      const std::string& text) {
    // The addon reports texts of other channels through the same action, so those are dropped
    // here.
    if (received != channel) return;
    if (auto* open = window.Get()) open->WriteText(sender + ": " + text);
  };
}

void OpenChatWindow(engine::Component& screen, engine::Ref<ChatDialog>& dialog, ChatServer server,
                    std::string channel) {
  const engine::Ref<engine::Component> owner(&screen);
  engine::Ref<ChatDialog>* kept = &dialog; // lives as long as owner
  Corvane::WindowManager::Instance(screen.GetWorld())
      .OpenWindow(kChatDialogScene, [owner, kept, server, channel = std::move(channel)] {
        engine::Component* alive = owner.Get();
        // kept points into the screen's own data, so nothing may be written through it until the
        // owner is known to be alive.
        if (!alive) return;
        engine::World* world = &alive->GetWorld();
        if (!world->GetService<TrixClientAPI>()) return;
        engine::SceneObject* object = alive->GetScenes().FindObject("ChatDialog");
        auto* window = object ? object->GetComponent<ChatDialog>() : nullptr;
        if (!window) return;
        *kept = window;
        // The finder captures the world and not the screen, so sending does not depend on the
        // screen object.
        BindChatChannel(
            *window,
            [world, server]() -> ChatClientAddon* {
              auto* api = world->GetService<TrixClientAPI>();
              if (!api) return nullptr;
              return server == ChatServer::Master ? api->GetMasterServerClientAddon<ChatClientAddon>()
                                                  : api->GetGameClientAddon<ChatClientAddon>();
            },
            channel);
      });
}

} // namespace trix
