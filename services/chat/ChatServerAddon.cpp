#include "services/chat/ChatServerAddon.h"

#include <vector>

#include "net/core/BaseServer.h"
#include "services/chat/ChatMessages.h"

namespace trix {

using Corvane::ConnectionPtr;
using Corvane::NetworkMessage;

void ChatServerAddon::RegisterNetworkHandlers() {
  Server().RegisterHandler(PublicChatTextType, [this](NetworkMessage& m) { OnReceivedPublicChatText(m); });
  Server().RegisterHandler(PrivateChatTextType, [this](NetworkMessage& m) { OnReceivedPrivateChatText(m); });
}

void ChatServerAddon::UnregisterNetworkHandlers() {
  Server().UnregisterHandler(PrivateChatTextType);
  Server().UnregisterHandler(PublicChatTextType);
}

void ChatServerAddon::OnReceivedPublicChatText(NetworkMessage& message) {
  SendPublicChatTextMessage chat;
  if (!message.Read(chat)) return;
  const Corvane::Player* sender = baseServer->FindPlayer(message.connection);
  if (sender == nullptr) return;
  chat.sender = sender->name;
  for (const auto& player : baseServer->players) player.connection->Send(PublicChatTextType, chat);
}

void ChatServerAddon::OnReceivedPrivateChatText(NetworkMessage& message) {
  SendPrivateChatTextMessage chat;
  if (!message.Read(chat)) return;
  const Corvane::Player* sender = baseServer->FindPlayer(message.connection);
  if (sender == nullptr) return;
  chat.sender = sender->name;
  std::vector<ConnectionPtr> addressees{sender->connection};
  for (const auto& player : baseServer->players) {
    if (player.name == chat.recipient) {
      addressees.push_back(player.connection);
      break;
    }
  }
  for (const auto& connection : addressees) connection->Send(PrivateChatTextType, chat);
}

} // namespace trix
