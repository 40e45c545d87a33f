#pragma once
// A headless client on the manual clock with its own preferences file, the client's screens
// registered, a stand-in "Main", and helpers that act as a person would: press and release
// the pointer over a named element, type, press keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "frontend/ClientScenes.h"
#include "rules/GameConstatnts.h"

namespace trix::testing {

class FrontendFixture : public ::testing::Test {
 protected:
  FrontendFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _prefsFile = std::filesystem::temp_directory_path() /
                 ("trix-frontend-" + std::string(info->test_suite_name()) + "-" + info->name() + ".toml");
    std::filesystem::remove(_prefsFile);
    world.SetPreferences(std::make_unique<engine::Preferences>(_prefsFile));
    engine::Random::InitState(7);
    engine::Debug::SetSink([this](engine::LogType, std::string_view line) { log.emplace_back(line); });
    GameConstatnts::AvatarDebugName = "Guest";
    GameConstatnts::AvatarDebugIndex = 0;
    GameConstatnts::IsNetwork = true;
  }
  ~FrontendFixture() override {
    GameConstatnts::IsNetwork = false;
    engine::Debug::SetSink({});
    std::filesystem::remove(_prefsFile);
  }

  // The client's screens; "Main" only records that it was opened.
  void RegisterScenes(FrontendOptions options = {}) {
    RegisterFrontendScenes(world.GetScenes(), std::move(options));
    world.GetScenes().Register("Main", [this](engine::Scene&) { ++tableLoads; });
  }

  engine::Input& Input() { return engine::Input::Of(world); }
  void Frame(double seconds = 1.0 / 60.0) { world.GetLoop().StepFrame(seconds); }
  void Frames(int count, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }
  void RunFor(double seconds, double step = 1.0 / 60.0) {
    const double end = world.GetTime().time + seconds;
    while (world.GetTime().time + 1e-9 < end) Frame(step);
  }

  engine::SceneObject* Find(const std::string& name) { return world.GetScenes().FindObject(name); }
  // The centre of an element in the pointer's space (y up).
  glm::vec2 PointerAt(const std::string& name) {
    engine::SceneObject* object = Find(name);
    EXPECT_NE(object, nullptr) << name;
    if (!object) return {};
    const engine::ScreenRect rect = object->GetComponent<engine::RectTransform>()->GetScreenRect();
    const glm::vec2 centre = rect.Center();
    return {centre.x, static_cast<float>(engine::Screen::Of(world).Height()) - centre.y};
  }
  // Press and release over the element, as a tap.
  void Tap(const std::string& name) {
    const glm::vec2 at = PointerAt(name);
    Input().PressPointer(at);
    Frame();
    Input().ReleasePointer();
    Frame();
  }
  void Type(const std::string& text) {
    Input().TypeText(text);
    Frame();
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  std::string ActiveScene() { return world.GetScenes().GetActiveScene().Name(); }

  engine::World world{std::make_unique<engine::ManualClock>()};
  std::vector<std::string> log;
  int tableLoads = 0;

 private:
  std::filesystem::path _prefsFile;
};

} // namespace trix::testing
