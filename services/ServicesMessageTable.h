#pragma once
// Every message of the account services: authentication, chat and the property service.
// One row per message; the numbers are the protocol classes' constants, and chat's own two.

#include <tuple>

#include "net/core/MessageTable.h"
#include "net/core/NetworkProtocols.h"
#include "services/auth/AuthenticationMessages.h"
#include "services/chat/ChatMessages.h"
#include "services/properties/PropertyMessages.h"

namespace trix {

inline constexpr auto kServicesMessages = [] {
  using Corvane::Message;
  using A = Corvane::AuthenticationNetworkProtocol;
  using D = Corvane::DatabaseNetworkProtocol;
  constexpr Corvane::Peer Client = Corvane::Peer::Client, Master = Corvane::Peer::Master, Game = Corvane::Peer::Game;
  return std::make_tuple(
      Message<RequestPlayerLoginMessage>(A::RequestPlayerLogin, "RequestPlayerLogin", {{Client, Master}}),
      Message<ResponsePlayerLoginMessage>(A::ResponsePlayerLogin, "ResponsePlayerLogin", {{Master, Client}}),
      Message<RequestPlayerRegistrationMessage>(A::RequestPlayerRegistration, "RequestPlayerRegistration",
                                                {{Client, Master}}),
      Message<ResponsePlayerRegistrationMessage>(A::ResponsePlayerRegistration, "ResponsePlayerRegistration",
                                                 {{Master, Client}}),
      // A chat line goes up to the master or the game server, which passes it on to its players.
      Message<SendPublicChatTextMessage>(PublicChatTextType, "SendPublicChatText",
                                         {{Client, Master}, {Client, Game}, {Master, Client}, {Game, Client}}),
      Message<SendPrivateChatTextMessage>(PrivateChatTextType, "SendPrivateChatText",
                                          {{Client, Master}, {Client, Game}, {Master, Client}, {Game, Client}}),
      Message<RequestIntPropertyMessage>(D::RequestIntProperty, "RequestIntProperty", {{Client, Master}}),
      Message<RequestStringPropertyMessage>(D::RequestStringProperty, "RequestStringProperty", {{Client, Master}}),
      Message<ResponseIntPropertyMessage>(D::ResponseIntProperty, "ResponseIntProperty", {{Master, Client}}),
      Message<ResponseStringPropertyMessage>(D::ResponseStringProperty, "ResponseStringProperty", {{Master, Client}}));
}();
static_assert(Corvane::HasUniqueTypes(kServicesMessages));

} // namespace trix
