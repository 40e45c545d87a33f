/*
 * Sends chat lines over the client connection and passes received ones to the two callbacks.
 * Sending and receiving share one record per kind of chat. Without a network client, registering
 * and sending do nothing, and a message that cannot be read is dropped.
 */
#include "services/chat/ChatClientAddon.h"

#include "net/core/BaseNetworkClient.h"
#include "services/chat/ChatMessages.h"

namespace trix {

using Corvane::NetworkMessage;

void ChatClientAddon::RegisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  AddHandler(PublicChatTextType, [this](NetworkMessage& m) { OnReceivedPublicChatText(m); });
  AddHandler(PrivateChatTextType, [this](NetworkMessage& m) { OnReceivedPrivateChatText(m); });
}

void ChatClientAddon::SendPublicChatMessage(const std::string& channel, const std::string& text) {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(PublicChatTextType, SendPublicChatTextMessage{channel, {}, text});
}

void ChatClientAddon::SendPrivateChatMessage(const std::string& channel, const std::string& recipient,
                                             const std::string& text) {
  if (networkClient == nullptr || !networkClient->client) return;
  // The empty braces hold the place of sender. The fields are filled in order of declaration, so
  // without them the recipient would land in sender.
  networkClient->client->Send(PrivateChatTextType, SendPrivateChatTextMessage{channel, {}, recipient, text});
}

void ChatClientAddon::OnReceivedPublicChatText(NetworkMessage& message) {
  SendPublicChatTextMessage chat;
  if (!message.Read(chat)) return;
  // Calling an empty std::function throws, so a line that arrives before a callback is set is
  // dropped.
  if (onReceivedPublicChatText) onReceivedPublicChatText(chat.channel, chat.sender, chat.text);
}

void ChatClientAddon::OnReceivedPrivateChatText(NetworkMessage& message) {
  SendPrivateChatTextMessage chat;
  if (!message.Read(chat)) return;
  if (onReceivedPrivateChatText) onReceivedPrivateChatText(chat.channel, chat.sender, chat.recipient, chat.text);
}

} // namespace trix
