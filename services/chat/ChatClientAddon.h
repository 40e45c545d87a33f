#pragma once
// Chat on one client connection (master server or game server). The screens
// set the two actions by assignment; they stay set after they have run.

#include <functional>
#include <string>

#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class ChatClientAddon : public Corvane::ClientAddon {
 public:
  using PublicAction =
      std::function<void(const std::string& channel, const std::string& sender, const std::string& text)>;
  using PrivateAction = std::function<void(const std::string& channel, const std::string& sender,
                                           const std::string& recipient, const std::string& text)>;

  PublicAction onReceivedPublicChatText;
  PrivateAction onReceivedPrivateChatText;

  virtual void SendPublicChatMessage(const std::string& channel, const std::string& text);
  virtual void SendPrivateChatMessage(const std::string& channel, const std::string& recipient,
                                      const std::string& text);

  void RegisterNetworkHandlers() override;

  virtual void OnReceivedPublicChatText(Corvane::NetworkMessage& message);
  virtual void OnReceivedPrivateChatText(Corvane::NetworkMessage& message);
};

} // namespace trix
