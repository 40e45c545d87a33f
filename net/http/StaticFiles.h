#pragma once
// The web page's files, served from one folder (the master's webRoot) to plain HTTP GETs
// on the WebSocket port.
//
//   StaticFiles files(root);
//   HttpResponse answer = files.Serve(request);
//
// What is served: GET or HEAD of a regular file under the root; "/" is index.html. Each
// answer names its type (application/wasm included), an ETag, and "no-cache" so a new
// build is picked up at once while an unchanged file costs a 304 (If-None-Match).
// What is refused without touching the disk: another method (405, Allow: GET, HEAD), a
// target over 2048 bytes (414), a target that is not a
// plain absolute path, a bad or a NUL percent escape, a backslash, an empty, "." or ".."
// segment (encoded or not) and hidden names (a segment starting with "."): 404. Refused
// after looking: anything that is not a regular file (a directory lists nothing), a file
// whose real path (symbolic links followed) leaves the root, and files over 64 MiB: 404.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "net/http/HttpEndpoints.h"

namespace Corvane {

class StaticFiles {
 public:
  static constexpr std::size_t kMaxTargetBytes = 2048;
  static constexpr std::uintmax_t kMaxFileBytes = 64ull << 20;

  explicit StaticFiles(std::filesystem::path root);

  HttpResponse Serve(const HttpRequest& request) const;

  // The path below the root that a target names ("index.html" for "/"); absent when the
  // target is refused before the disk is asked.
  static std::optional<std::string> RelativePath(std::string_view target);
  static std::string ContentType(std::string_view path);

 private:
  std::filesystem::path _root; // canonical; empty when the folder does not exist
};

} // namespace Corvane
