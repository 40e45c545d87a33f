/*
 * Collects bytes from a descriptor into a buffer and hands them out one line at a time without
 * waiting, and picks the suit symbols from the locale variables.
 */
#include "apps/trix/StdinLines.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace trix {

bool StdinLines::TryReadLine(std::string& line) {
  while (!_eof) {
    pollfd ready{_fd, POLLIN, 0};
    // The zero timeout makes poll return at once; POLLHUP is accepted so that read can report the
    // end of a closed pipe.
    if (poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLIN | POLLHUP))) break;
    char chunk[512];
    const ssize_t got = read(_fd, chunk, sizeof chunk);
    if (got <= 0) {
      _eof = true;
      break;
    }
    _buffer.append(chunk, static_cast<std::size_t>(got));
    if (_buffer.find('\n') != std::string::npos) break;
  }
  const std::size_t end = _buffer.find('\n');
  if (end == std::string::npos) {
    // The last line of a file may have no newline.
    if (!_eof || _buffer.empty()) return false;
    line = std::move(_buffer);
    _buffer.clear();
    return true;
  }
  line = _buffer.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  _buffer.erase(0, end + 1);
  return true;
}

bool TerminalSpeaksUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is not empty decides: LC_ALL=C gives false even when LANG is
    // en_US.UTF-8.
    if (!value || !*value) continue;
    const std::string_view text = value;
    return text.find("UTF-8") != std::string_view::npos || text.find("utf8") != std::string_view::npos ||
           text.find("utf-8") != std::string_view::npos || text.find("UTF8") != std::string_view::npos;
  }
  return false;
}

} // namespace trix
