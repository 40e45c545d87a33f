/*
 * Log lines of all three levels pass through Write to one process-wide sink, which is stderr
 * unless replaced. QuietDebug and LogCapture each save the current sink, install their own and put
 * the saved one back on destruction, so nested ones must end in reverse order of creation.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

void WriteToStderr(LogType type, std::string_view message) {
  const char* prefix = type == LogType::Error ? "error: " : type == LogType::Warning ? "warning: " : "";
  // A string_view need not end in a null character, so its length is passed along.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

Debug::Sink& CurrentSink() {
  // The one process-wide sink; the main loop is single-threaded.
  static Debug::Sink sink = WriteToStderr;
  return sink;
}

} // namespace

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

// Calling an empty std::function throws, so the default takes its place here and Write can call
// the sink without a check.
void Debug::SetSink(Sink sink) { CurrentSink() = sink ? std::move(sink) : Sink(WriteToStderr); }

// Copies format character by character and swaps in arguments: "{0} of {1}" with the single
// argument "3" gives "3 of {1}", because an index without an argument stays as written.
std::string Debug::Format(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      std::size_t close = format.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        std::size_t index = 0;
        bool digits = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          if (format[k] < '0' || format[k] > '9')
            digits = false;
          else
            index = index * 10 + static_cast<std::size_t>(format[k] - '0');
        }
        if (digits && index < args.size()) {
          out += args[index];
          // Continues after the closing brace; the inserted text is not searched for placeholders.
          i = close;
          continue;
        }
      }
    }
    out += format[i];
  }
  return out;
}

void Debug::Write(LogType type, std::string_view message) { CurrentSink()(type, message); }

QuietDebug::QuietDebug() {
  _previous = CurrentSink();
  Debug::SetSink([](LogType, std::string_view) {});
}

QuietDebug::~QuietDebug() { Debug::SetSink(std::move(_previous)); }

LogCapture::LogCapture() {
  _previous = CurrentSink();
  Debug::SetSink([this](LogType type, std::string_view text) { _lines.push_back({type, std::string(text)}); });
}

LogCapture::~LogCapture() { Debug::SetSink(std::move(_previous)); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) { return l.text == text; }));
}

} // namespace engine
