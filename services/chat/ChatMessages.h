#pragma once
// Wire records of chat. The same type travels from a client to its server and
// from the server to the players; a client leaves sender empty, the server fills it.

#include <cstdint>
#include <string>

namespace trix {

// Chat has no protocol group of its own: its two types are plain numbers.
inline constexpr std::uint16_t PublicChatTextType = 160;
inline constexpr std::uint16_t PrivateChatTextType = 161;

struct SendPublicChatTextMessage {
  std::string channel;
  std::string sender;
  std::string text;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(channel) && s.String(sender) && s.String(text);
  }
};

struct SendPrivateChatTextMessage {
  std::string channel;
  std::string sender;
  std::string recipient;
  std::string text;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(channel) && s.String(sender) && s.String(recipient) && s.String(text);
  }
};

} // namespace trix
