/*
 * Turns a seat ticket into "key=value" lines and back. FromText ends with IsValid, while ToText
 * writes whatever it holds, so callers check first.
 */
#include "match/SeatTicket.h"

#include <charconv>
#include <sstream>

#include "match/MatchMessages.h"

namespace trix {

namespace {

// The whole text must be the number: "12a" stops before the end and an empty text is an error.
bool ToInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && next == end;
}

// A line break inside a value would start a new line that FromText reads as another key.
bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

} // namespace

bool SeatTicket::IsValid() const {
  return !host.empty() && port > 0 && port < 65536 && seat >= 0 && seat < kMatchSeats &&
         token.size() == kSeatTokenLength && OneLine(host) && OneLine(token) && OneLine(name) && OneLine(image);
}

std::string SeatTicket::ToText() const {
  return "host=" + host + "\nport=" + std::to_string(port) + "\nseat=" + std::to_string(seat) + "\ntoken=" + token +
         "\nname=" + name + "\nimage=" + image + "\n";
}

std::optional<SeatTicket> SeatTicket::FromText(const std::string& text) {
  SeatTicket ticket;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Splitting at the first '=' lets a value contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "host") ticket.host = value;
    if (key == "port" && !ToInt(value, ticket.port)) return std::nullopt;
    if (key == "seat" && !ToInt(value, ticket.seat)) return std::nullopt;
    if (key == "token") ticket.token = value;
    if (key == "name") ticket.name = value;
    if (key == "image") ticket.image = value;
  }
  // Missing keys keep their defaults, and port 0 or seat -1 fails here.
  if (!ticket.IsValid()) return std::nullopt;
  return ticket;
}

} // namespace trix
