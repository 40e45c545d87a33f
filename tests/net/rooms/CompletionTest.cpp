// A one-shot completion takes the first outcome only and hands it over once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/rooms/Completion.h"

namespace Corvane {
namespace {

TEST(Completion, FirstOutcomeWinsAndIsDeliveredOnce) {
  struct Case {
    const char* what;
    bool thenFirst;
    std::vector<std::string> events; // "ok N" or "fail TEXT", in order
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"resolved, later rejection ignored", true, {"ok 1", "fail lost"}, {"value 1"}},
      {"rejected, later value ignored", true, {"fail lost", "ok 2"}, {"failure lost"}},
      {"resolved twice", true, {"ok 1", "ok 2"}, {"value 1"}},
      {"outcome before the handlers", false, {"ok 3", "fail x"}, {"value 3"}},
  };
  for (const auto& c : cases) {
    auto completion = Completion<int>::Create();
    std::vector<std::string> seen;
    auto attach = [&] {
      completion->Then([&](int v) { seen.push_back("value " + std::to_string(v)); },
                       [&](const std::string& f) { seen.push_back("failure " + f); });
    };
    if (c.thenFirst) attach();
    for (const auto& e : c.events) {
      if (e.rfind("ok ", 0) == 0) {
        completion->Resolve(std::stoi(e.substr(3)));
      } else {
        completion->Reject(e.substr(5));
      }
    }
    if (!c.thenFirst) attach();
    EXPECT_EQ(seen, c.seen) << c.what;
    EXPECT_TRUE(completion->Settled());
  }
}

// A handler may drop the last owner of the completion that calls it.
TEST(Completion, HandlerMayEndItsCompletion) {
  auto completion = Completion<std::string>::Create();
  std::string seen;
  completion->Then(
      [&](std::string v) {
        completion.reset();
        seen = v;
      },
      nullptr);
  auto keep = completion;
  keep.reset();
  completion->Resolve("zone");
  EXPECT_EQ(seen, "zone");
  EXPECT_FALSE(completion);
}

} // namespace
} // namespace Corvane
