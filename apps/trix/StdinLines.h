#pragma once
// The terminal's lines for the game loop: read without blocking, so the table keeps
// running while the person thinks.

#include <string>

#include "presentation/TerminalSeat.h"

namespace trix {

class StdinLines final : public LineSource {
 public:
  explicit StdinLines(int fd = 0) : _fd(fd) {}
  bool TryReadLine(std::string& line) override;
  bool AtEnd() const override { return _eof && _buffer.empty(); }

 private:
  int _fd;
  std::string _buffer;
  bool _eof = false;
};

// True when the terminal shows UTF-8 (the suits as symbols).
bool TerminalSpeaksUtf8();

} // namespace trix
