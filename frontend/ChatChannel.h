#pragma once
// Binds a chat window to one channel of a chat addon: what is typed goes out as a public
// message on that channel (empty text is not sent), and public messages on that channel are
// written into the window as "sender: text"; other channels are ignored. Used by the lobby
// ("Lobby" on the master server) and the in-room screen ("Game" on the game server).

#include <functional>
#include <string>

namespace trix {

class ChatDialog;
class ChatClientAddon;

// findAddon is asked at every send, since a game connection's addon is replaced with it.
void BindChatChannel(ChatDialog& dialog, const std::function<ChatClientAddon*()>& findAddon,
                     const std::string& channel);

} // namespace trix
