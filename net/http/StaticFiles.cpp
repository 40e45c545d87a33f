#include "net/http/StaticFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Corvane::http {

namespace fs = std::filesystem;

HttpResponse StatusResponse(int status) {
  HttpResponse response;
  response.status = status;
  switch (status) {
    case 304:
      break;
    case 404:
      response.body = "Not found\n";
      break;
    case 405:
      response.body = "Method not allowed\n";
      break;
    case 413:
      response.body = "Request too large\n";
      break;
    case 414:
      response.body = "Address too long\n";
      break;
    default:
      response.body = "Error\n";
      break;
  }
  if (!response.body.empty()) response.headers.emplace_back("content-type", "text/plain; charset=utf-8");
  response.headers.emplace_back("cache-control", "no-store");
  return response;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX once; absent for a cut or bad escape.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

} // namespace

StaticFiles::StaticFiles(fs::path root) {
  std::error_code error;
  fs::path canonical = fs::canonical(root, error);
  if (!error && fs::is_directory(canonical, error)) _root = std::move(canonical);
}

std::optional<std::string> StaticFiles::RelativePath(std::string_view target) {
  if (target.empty() || target.front() != '/') return std::nullopt;
  const std::size_t end = target.find_first_of("?#");
  const std::optional<std::string> path = PercentDecoded(target.substr(0, end));
  if (!path) return std::nullopt;
  if (*path == "/") return std::string("index.html");
  std::string relative;
  std::size_t start = 1;
  for (;;) {
    const std::size_t slash = path->find('/', start);
    const std::string_view segment =
        std::string_view(*path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // "." and ".." (and every hidden name) start with a dot; "//" and a final "/" leave an empty one.
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    for (const char c : segment) {
      if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    }
    if (!relative.empty()) relative += '/';
    relative += segment;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return relative;
}

std::string StaticFiles::ContentType(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [suffix, type] : kTypes) {
    if (path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix) return std::string(type);
  }
  return "application/octet-stream";
}

HttpResponse StaticFiles::Serve(const HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse response = StatusResponse(405);
    response.headers.emplace_back("allow", "GET, HEAD");
    return response;
  }
  if (request.bodyBytes > 0) return StatusResponse(413);
  if (request.target.size() > kMaxTargetBytes) return StatusResponse(414);
  const std::optional<std::string> relative = RelativePath(request.target);
  if (!relative || _root.empty()) return StatusResponse(404);

  // The real path, links followed, must still lie under the root.
  std::error_code error;
  const fs::path file = fs::canonical(_root / *relative, error);
  if (error) return StatusResponse(404);
  const auto [rootEnd, fileAt] = std::mismatch(_root.begin(), _root.end(), file.begin(), file.end());
  if (rootEnd != _root.end() || fileAt == file.end()) return StatusResponse(404);
  if (!fs::is_regular_file(file, error) || error) return StatusResponse(404);
  const std::uintmax_t size = fs::file_size(file, error);
  if (error || size > kMaxFileBytes) return StatusResponse(404);
  const auto modified = fs::last_write_time(file, error);
  if (error) return StatusResponse(404);

  char stamp[17];
  std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(modified.time_since_epoch().count()));
  const std::string tag = "\"" + std::to_string(size) + "-" + stamp + "\"";
  HttpResponse response;
  response.headers.emplace_back("etag", tag);
  response.headers.emplace_back("cache-control", "no-cache");
  if (auto match = request.headers.find("if-none-match"); match != request.headers.end() && match->second == tag) {
    response.status = 304;
    return response;
  }
  response.headers.emplace_back("content-type", ContentType(*relative));
  response.headers.emplace_back("x-content-type-options", "nosniff");
  if (request.method == "HEAD") {
    response.status = 200;
    response.headers.emplace_back("content-length", std::to_string(size));
    return response;
  }
  std::ifstream in(file, std::ios::binary);
  response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return StatusResponse(404);
  response.status = 200;
  return response;
}

} // namespace Corvane::http
