#pragma once
// Public and private chat among the players of one server (master or game
// server). The server names the sender from the connection's player entry, so
// nobody can speak under another name; a connection without an entry is not heard.

#include "net/core/ServerAddon.h"
#include "net/http/Metrics.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class ChatServerAddon : public Corvane::ServerAddon {
 public:
  // Adds the chat line counters.
  void OnCreate(Corvane::BaseServer& server) override;
  void RegisterNetworkHandlers() override;

  virtual void OnReceivedPublicChatText(Corvane::NetworkMessage& message);
  virtual void OnReceivedPrivateChatText(Corvane::NetworkMessage& message);

 private:
  Corvane::Counter* _publicLines = nullptr;
  Corvane::Counter* _privateLines = nullptr;
};

} // namespace trix
