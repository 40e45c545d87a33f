/*
 * Chooses the answer to a plain HTTP request: the method is checked first, then the exact path,
 * then the fallback, and 404 is what remains.
 */
#include "net/http/HttpEndpoints.h"

namespace Corvane {

std::string HttpRequest::Path() const {
  // Cuts at the first ? or #, so "/metrics?x=1" is looked up as "/metrics"; a target with neither
  // comes back whole.
  const auto query = target.find_first_of("?#");
  return query == std::string::npos ? target : target.substr(0, query);
}

HttpResponse HttpResponse::Text(int status, std::string line) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(line) + "\n";
  return response;
}

void HttpEndpoints::Handle(const std::string& path, Handler handler) { _handlers[path] = std::move(handler); }

void HttpEndpoints::SetFallback(Handler handler) { _fallback = std::move(handler); }

HttpResponse HttpEndpoints::Answer(const HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse refused = HttpResponse::Text(405, "method not allowed: only GET and HEAD are served");
    // HTTP requires a 405 answer to name the methods that are allowed.
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  const auto handler = _handlers.find(request.Path());
  // The handler gets the whole request, query included, since only the lookup drops it.
  if (handler != _handlers.end()) return handler->second(request);
  if (_fallback) return _fallback(request);
  return HttpResponse::Text(404, "not found");
}

const char* HttpReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // An unlisted status gives an empty string, not null, so the result can be appended unchecked.
    default:
      return "";
  }
}

} // namespace Corvane
