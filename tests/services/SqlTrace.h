#pragma once
// Records, for every SQLite connection the process opens while alive, the
// opening, each statement's text as issued (unexpanded) and the closing.
// Shows the statements, their order and the connection discipline as SQLite
// itself saw them.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace trix::test {

class SqlTrace {
 public:
  SqlTrace() {
    Current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&SqlTrace::OnOpen));
  }
  ~SqlTrace() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&SqlTrace::OnOpen));
    Current() = nullptr;
  }
  SqlTrace(const SqlTrace&) = delete;
  SqlTrace& operator=(const SqlTrace&) = delete;

  // "open", each statement's text, "close".
  std::vector<std::string> events;
  // Statement texts with the bound values filled in.
  std::vector<std::string> expanded;

  void Clear() {
    events.clear();
    expanded.clear();
  }

 private:
  static SqlTrace*& Current() {
    static SqlTrace* current = nullptr;
    return current;
  }
  static int OnOpen(sqlite3* db, const char**, const void*) {
    if (Current() == nullptr) return SQLITE_OK;
    Current()->events.push_back("open");
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, &SqlTrace::OnEvent, Current());
    return SQLITE_OK;
  }
  static int OnEvent(unsigned type, void* context, void* p, void* x) {
    auto* self = static_cast<SqlTrace*>(context);
    if (type == SQLITE_TRACE_CLOSE) {
      self->events.push_back("close");
    } else if (type == SQLITE_TRACE_STMT) {
      // Settings of the connection, not statements of the operations.
      if (std::string_view(static_cast<const char*>(x)).rfind("PRAGMA", 0) == 0) return 0;
      self->events.push_back(static_cast<const char*>(x));
      char* full = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
      self->expanded.push_back(full != nullptr ? full : "");
      sqlite3_free(full);
    }
    return 0;
  }
};

} // namespace trix::test
