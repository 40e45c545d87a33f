/*
 * Relays chat lines among the players of a server and counts them by kind. Both handlers take the
 * same path: read the record, find the sender's player entry, write its name into the record,
 * build one frame and send that frame to each addressee. Relayable stands between building and
 * sending, so a line that cannot travel is neither counted nor sent.
 */
#include "services/chat/ChatServerAddon.h"

#include <vector>

#include "engine/core/Debug.h"
#include "net/core/BaseServer.h"
#include "services/chat/ChatMessages.h"

namespace trix {

using Corvane::ConnectionPtr;
using Corvane::NetworkMessage;
using Corvane::OutgoingFrame;

namespace {

// The echo is built once; when it cannot travel (the sender's name made it too long) the
// line is refused here with one log line, not once per recipient.
bool Relayable(const OutgoingFrame& frame, const ConnectionPtr& from) {
  if (frame.Sendable()) return true;
  engine::Debug::LogWarning("Chat line from connection " + std::to_string(from->ConnectionId()) +
                            " not relayed: " + frame.Problem());
  return false;
}

} // namespace

void ChatServerAddon::OnCreate(Corvane::BaseServer& server) {
  ServerAddon::OnCreate(server);
  const char* help = "Chat lines passed on, by kind.";
  // Both calls use one metric name and differ only in the kind label. The addon keeps just the
  // addresses of the counters.
  _publicLines = &server.Metrics().AddCounter("trix_chat_lines_total", help, {{"kind", "public"}});
  _privateLines = &server.Metrics().AddCounter("trix_chat_lines_total", help, {{"kind", "private"}});
}

void ChatServerAddon::RegisterNetworkHandlers() {
  AddHandler(PublicChatTextType, [this](NetworkMessage& m) { OnReceivedPublicChatText(m); });
  AddHandler(PrivateChatTextType, [this](NetworkMessage& m) { OnReceivedPrivateChatText(m); });
}

void ChatServerAddon::OnReceivedPublicChatText(NetworkMessage& message) {
  SendPublicChatTextMessage chat;
  if (!message.Read(chat)) return;
  const Corvane::Player* sender = baseServer->FindPlayer(message.connection);
  if (sender == nullptr) return;
  chat.sender = sender->name;
  const auto frame = OutgoingFrame::Of(PublicChatTextType, chat);
  if (!Relayable(frame, message.connection)) return;
  // Null if OnCreate has not run. It counts lines, not deliveries: one line to 20 players adds 1.
  if (_publicLines) _publicLines->Inc();
  // The sender is in this list too and so receives its own line.
  for (const auto& player : baseServer->players) player.connection->Send(frame);
}

void ChatServerAddon::OnReceivedPrivateChatText(NetworkMessage& message) {
  SendPrivateChatTextMessage chat;
  if (!message.Read(chat)) return;
  const Corvane::Player* sender = baseServer->FindPlayer(message.connection);
  if (sender == nullptr) return;
  chat.sender = sender->name;
  // The sender comes first and gets its line back even when no player has the recipient's name; no
  // error is sent in that case.
  std::vector<ConnectionPtr> addressees{sender->connection};
  for (const auto& player : baseServer->players) {
    // The match is exact, so a name in different case finds nobody.
    if (player.name == chat.recipient) {
      addressees.push_back(player.connection);
      break;
    }
  }
  const auto frame = OutgoingFrame::Of(PrivateChatTextType, chat);
  if (!Relayable(frame, message.connection)) return;
  if (_privateLines) _privateLines->Inc();
  for (const auto& connection : addressees) connection->Send(frame);
}

} // namespace trix
