/*
 * Turns an HTTP request into an answer holding one file from below a fixed root folder, or a
 * refusal. Serve first judges the request by its text alone, through RelativePath, and then asks
 * the file system for the real path, kind, size and time. Size and time make the ETag, which
 * decides between an empty 304 and reading the file whole into the body. The root is settled once
 * in the constructor and not changed by Serve.
 */
#include "net/http/StaticFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Corvane {

namespace fs = std::filesystem;

namespace {

// Plain answers carry no validator, so the listener's "no-store" stands.
HttpResponse Refused(int status) {
  switch (status) {
    case 405: {
      HttpResponse refused = HttpResponse::Text(405, "method not allowed");
      refused.headers.emplace_back("Allow", "GET, HEAD");
      return refused;
    }
    case 414:
      return HttpResponse::Text(414, "address too long");
    // Any other status becomes 404 too, so the answer does not tell a missing file from one
    // outside the root.
    default:
      return HttpResponse::Text(404, "not found");
  }
}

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
    // Both digits must exist: in "a%4" the sign is at 1 and 1 + 2 reaches the size 3, so it is
    // refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2e" gives 2 * 16 + 14 = 46, a dot. The result is not scanned again, so "%252e" ends as the
    // text "%2e".
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

} // namespace

StaticFiles::StaticFiles(fs::path root) {
  // The error code keeps a missing folder from throwing; _root then stays empty and Serve finds no
  // file to give.
  std::error_code error;
  fs::path canonical = fs::canonical(root, error);
  if (!error && fs::is_directory(canonical, error)) _root = std::move(canonical);
}

std::optional<std::string> StaticFiles::RelativePath(std::string_view target) {
  if (target.empty() || target.front() != '/') return std::nullopt;
  // The query is cut off before decoding, so an encoded "%3F" remains part of the file name.
  const std::size_t end = target.find_first_of("?#");
  const std::optional<std::string> path = PercentDecoded(target.substr(0, end));
  if (!path) return std::nullopt;
  if (*path == "/") return std::string("index.html");
  std::string relative;
  std::size_t start = 1;
  // Segments are split after decoding, so "%2e%2e" is refused like ".." and "%2F" separates like a
  // slash. "/js/app.js" passes as "js", then "app.js".
  for (;;) {
    const std::size_t slash = path->find('/', start);
    const std::string_view segment =
        std::string_view(*path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // "." and ".." (and every hidden name) start with a dot; "//" and a final "/" leave an empty one.
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    for (const char c : segment) {
      // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
      // otherwise be negative and count as control characters.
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
  if (request.method != "GET" && request.method != "HEAD") return Refused(405);
  if (request.target.size() > kMaxTargetBytes) return Refused(414);
  const std::optional<std::string> relative = RelativePath(request.target);
  if (!relative || _root.empty()) return Refused(404);

  // The real path, links followed, must still lie under the root.
  std::error_code error;
  const fs::path file = fs::canonical(_root / *relative, error);
  if (error) return Refused(404);
  // Compared by path component, not by text: with the root /srv/web, the file /srv/web2/a shares
  // the first letters but differs at "web2". A file path that ends where the root does is the root
  // itself.
  const auto [rootEnd, fileAt] = std::mismatch(_root.begin(), _root.end(), file.begin(), file.end());
  if (rootEnd != _root.end() || fileAt == file.end()) return Refused(404);
  if (!fs::is_regular_file(file, error) || error) return Refused(404);
  const std::uintmax_t size = fs::file_size(file, error);
  if (error || size > kMaxFileBytes) return Refused(404);
  const auto modified = fs::last_write_time(file, error);
  if (error) return Refused(404);

  // Sixteen hex digits and the closing NUL.
  char stamp[17];
  std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(modified.time_since_epoch().count()));
  const std::string tag = "\"" + std::to_string(size) + "-" + stamp + "\"";
  HttpResponse response;
  response.headers.emplace_back("ETag", tag);
  response.headers.emplace_back("Cache-Control", "no-cache");
  // Decided before the file is opened, so a match costs no read of its contents.
  if (request.ifNoneMatch == tag) {
    response.status = 304;
    response.contentType.clear();
    return response;
  }
  response.contentType = ContentType(*relative);
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  std::ifstream in(file, std::ios::binary);
  response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file can vanish between the checks and the opening; a failed open sets the fail bit without
  // the end bit and gives 404 instead of an empty page.
  if (!in.good() && !in.eof()) return Refused(404);
  response.status = 200;
  return response;
}

} // namespace Corvane
