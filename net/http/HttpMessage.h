#pragma once
// A plain HTTP request as the WebSocket listener read it (one that asked for no upgrade),
// and the answer it writes back. Header names are kept in lower case.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::http {

struct HttpRequest {
  std::string method; // "GET", "HEAD", ...
  std::string target; // as sent: path, then ?query
  std::map<std::string, std::string> headers{};
  std::size_t bodyBytes = 0;
};

struct HttpResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  const std::string* Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

// The plain answer of a status: a short text body, no caching.
HttpResponse StatusResponse(int status);

} // namespace Corvane::http
