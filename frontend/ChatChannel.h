#pragma once
// Binds a chat window to one channel of a chat addon: what is typed goes out as a public
// message on that channel (empty text is not sent), and public messages on that channel are
// written into the window as "sender: text"; other channels are ignored. Used by the lobby
// ("Lobby" on the master server) and the in-room screen ("Game" on the game server), each
// through OpenChatWindow.

#include <functional>
#include <string>

#include "engine/scene/Ref.h"

namespace trix {

class ChatDialog;
class ChatClientAddon;

// Which connection's chat addon a window speaks through.
enum class ChatServer { Master, Game };

// Opens the chat window over screen and binds it to channel on that server's chat addon;
// once loaded, the window is kept in dialog (a member of screen). Nothing is bound when
// the screen is gone by then or there is no client facade.
void OpenChatWindow(engine::Component& screen, engine::Ref<ChatDialog>& dialog, ChatServer server, std::string channel);

// findAddon is asked at every send, since a game connection's addon is replaced with it.
void BindChatChannel(ChatDialog& dialog, const std::function<ChatClientAddon*()>& findAddon,
                     const std::string& channel);

} // namespace trix
