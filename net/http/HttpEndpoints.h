#pragma once
// What a server answers to plain HTTP requests (those that are not a WebSocket upgrade)
// on its TCP listener: one handler per exact path, and an optional fallback for every
// other path (static files). Only GET and HEAD are served; anything else is 405, an
// unknown path without a fallback 404, both without touching the disk.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

struct HttpRequest {
  std::string method{}; // "GET"
  std::string target{}; // "/metrics?x=1", as sent
  std::string remoteAddress{};
  std::string ifNoneMatch{}; // the If-None-Match header, empty when absent

  // The target without its query.
  std::string Path() const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static HttpResponse Text(int status, std::string line);
};

class HttpEndpoints {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // Registering a path again replaces its handler.
  void Handle(const std::string& path, Handler handler);
  void SetFallback(Handler handler);
  bool Empty() const { return _handlers.empty() && !_fallback; }

  HttpResponse Answer(const HttpRequest& request) const;

  // A request's head larger than this is refused (431); a request with a body is refused (400).
  static constexpr unsigned kMaxHeaderBytes = 8192;

 private:
  std::map<std::string, Handler, std::less<>> _handlers;
  Handler _fallback;
};

// The reason phrase of a status code ("Not Found").
const char* HttpReason(int status);

} // namespace Corvane
