// World services: one per type, replaced in place, released in reverse order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Puts small services that log their own destruction into a world, then reads the log to learn
// when each was released. Replacing a service releases the old one at once, and the rest go when
// the world does.
struct Service {
  Service(Log& log, std::string name) : log(&log), name(std::move(name)) {}
  virtual ~Service() { log->push_back(name + " gone"); }
  Log* log;
  std::string name;
};
struct Audio : Service {
  using Service::Service;
};
struct Texts : Service {
  using Service::Service;
};
struct Pointer : Service {
  using Service::Service;
};

TEST(WorldServices, OnePerTypeReplacedInPlaceAndReleasedInReverseOrder) {
  // Declared outside the inner block because the services write to it while the world is being
  // destroyed.
  Log log;
  {
    World world(std::make_unique<ManualClock>());
    EXPECT_EQ(world.GetService<Audio>(), nullptr);
    world.AddService(std::make_unique<Audio>(log, "audio"));
    world.AddService(std::make_unique<Texts>(log, "texts"));
    Pointer& pointer = world.GetOrAddService<Pointer>(log, "pointer");
    // A service of this type exists, so the arguments go unused and "unused" never reaches the
    // log.
    EXPECT_EQ(&world.GetOrAddService<Pointer>(log, "unused"), &pointer);
    EXPECT_EQ(world.GetService<Texts>()->name, "texts");

    world.AddService(std::make_unique<Audio>(log, "audio 2"));
    EXPECT_EQ(log, (Log{"audio gone"}));
    EXPECT_EQ(world.GetService<Audio>()->name, "audio 2");
    log.clear();
  }
  // The replacement keeps the first one's place.
  EXPECT_EQ(log, (Log{"pointer gone", "texts gone", "audio 2 gone"}));
}

} // namespace
} // namespace engine
