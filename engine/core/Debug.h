#pragma once
// Logging facade of the program: every debug and error line of the client and
// the game logic goes through here, unchanged, to one pluggable sink.
// The servers' own file log (net/Logger) is separate.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

class Debug {
 public:
  using Sink = std::function<void(LogType, std::string_view)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  // Replaces the numbered placeholders {0}, {1} ... of format with the
  // arguments (streamed with <<) and logs at error level.
  template <class... Args>
  static void LogErrorFormat(std::string_view format, const Args&... args) {
    LogError(Format(format, {ToText(args)...}));
  }

  static std::string Format(std::string_view format, const std::vector<std::string>& args);

  // Replaces the sink; an empty function restores the default (stderr).
  static void SetSink(Sink sink);

 private:
  template <class T>
  static std::string ToText(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
  }
  static void Write(LogType type, std::string_view message);
};

// Drops every line while alive and restores the previous sink after: a server that plays
// the tables' rules for itself has no use for the tables' debug lines.
class QuietDebug {
 public:
  QuietDebug();
  ~QuietDebug();
  QuietDebug(const QuietDebug&) = delete;
  QuietDebug& operator=(const QuietDebug&) = delete;

 private:
  Debug::Sink _previous;
};

// Captures every line while alive (tests); restores the previous sink after.
class LogCapture {
 public:
  struct Line {
    LogType type;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return _lines; }
  bool Contains(std::string_view text) const;
  // Number of lines equal to text.
  int Count(std::string_view text) const;
  void Clear() { _lines.clear(); }

 private:
  std::vector<Line> _lines;
  Debug::Sink _previous;
};

} // namespace engine
