// Adverts at a screen's start, quality steps on slow frames, the frame-rate counter and cap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/media/Quality.h"
#include "frontend/AdManager.h"
#include "frontend/AdService.h"
#include "frontend/FrameLimiter.h"
#include "frontend/HUDFPS.h"
#include "frontend/HouseAdService.h"
#include "frontend/PerformanceManager.h"
#include "presentation/CircularView.h"
#include "table/SceneNames.h"
#include "tests/frontend/FrontendFixture.h"

namespace trix::testing {
namespace {

// Covers adverts, quality steps, the frame-rate display and the frame cap, with frame times set by
// hand so that rates are exact. The fake advert service writes each command it receives as text
// into one list, which tests compare in order; asking whether an advert is ready leaves no trace.
// Random choices are made repeatable by looking for a seed that gives the wanted draw.
class FakeAds final : public AdService {
 public:
  bool ready = true;
  bool bannerReady = true;
  std::vector<std::string> calls;
  void Initialize(std::string gameId, bool testMode) override {
    calls.push_back("init " + gameId + (testMode ? " test" : ""));
  }
  bool IsReady() const override { return ready; }
  // The banner has its own switch, so a test can hold it back while full-screen adverts are ready,
  // or the other way round.
  bool IsReady(std::string_view placement) const override { return placement == "Banner" ? bannerReady : ready; }
  void Show() override { calls.emplace_back("show default"); }
  void Show(std::string_view placement) override { calls.push_back("show " + std::string(placement)); }
  void SetBannerPosition(BannerPosition position) override {
    calls.emplace_back(position == BannerPosition::TopCenter ? "banner top" : "banner bottom");
  }
  void ShowBanner(std::string_view placement) override { calls.push_back("banner " + std::string(placement)); }
  void HideBanner() override { calls.emplace_back("hide banner"); }
};

// A seed whose first draw of 0..9 is the wanted value.
std::uint64_t SeedDrawing(int wanted) {
  // Has no upper bound, so a value outside 0 to 9 would loop forever. The search leaves the
  // generator past its first draw, so callers must seed again with the result.
  for (std::uint64_t seed = 0;; ++seed) {
    engine::Random::InitState(seed);
    if (engine::Random::Range(0, 10) == wanted) return seed;
  }
}

class AdsAndPacingTest : public FrontendFixture {
 protected:
  FakeAds& InstallFakeAds() {
    auto ads = std::make_unique<FakeAds>();
    // Taken before the move, since the pointer is empty afterwards. The service belongs to the
    // world, so the reference is good only while the world keeps it.
    FakeAds& fake = *ads;
    AdService::Install(world, std::move(ads));
    return fake;
  }
  engine::SceneObject& StartAdManager(int draw) {
    engine::SceneObject& object = world.GetScenes().CreateObject("Ads");
    // Seeded just before the component is added, so that its draw is the first from this seed. The
    // frame then lets it start.
    engine::Random::InitState(SeedDrawing(draw));
    object.AddComponent<AdManager>();
    Frame();
    return object;
  }
};

TEST_F(AdsAndPacingTest, TheStartDrawPicksTheFullScreenAdvert) {
  struct Case {
    int draw;
    std::vector<std::string> shown;
    std::vector<std::string> logged;
  };
  const Case cases[] = {{0, {"show default"}, {"ShowInt"}},
                        {1, {"show default"}, {"ShowInt"}},
                        {5, {"show rewardedVideo"}, {"ShowRew"}},
                        {2, {}, {}},
                        {9, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    // A new fake for each case starts with an empty call list.
    FakeAds& ads = InstallFakeAds();
    // Keeps banner calls out of the list, which should hold nothing but the full-screen advert.
    ads.bannerReady = false;
    log.clear();
    engine::SceneObject& object = StartAdManager(c.draw);
    EXPECT_EQ(ads.calls, c.shown);
    EXPECT_EQ(log, c.logged);
    object.Destroy();
    // Lets the destruction finish before the next case seeds and starts its own manager.
    Frame();
  }
}

TEST_F(AdsAndPacingTest, NothingReadyShowsNothing) {
  FakeAds& ads = InstallFakeAds();
  ads.ready = false;
  ads.bannerReady = false;
  // A draw of 1 would show the default advert if one were ready, so the empty list is due to
  // readiness.
  StartAdManager(1);
  EXPECT_TRUE(ads.calls.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(AdsAndPacingTest, TheBannerIsPolledUntilReadyAndHiddenWhenTheScreenGoes) {
  FakeAds& ads = InstallFakeAds();
  ads.bannerReady = false;
  // With 7 no full-screen advert is shown although one is ready, so the list holds banner calls
  // alone.
  engine::SceneObject& object = StartAdManager(7);
  RunFor(1.2);
  EXPECT_TRUE(ads.calls.empty());
  ads.bannerReady = true;
  // Long enough to contain the next poll; the position must be set before the banner is shown.
  RunFor(0.55);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"banner top", "banner Banner"}));
  EXPECT_TRUE(Logged("ShowBanner"));
  RunFor(2.0);
  EXPECT_EQ(ads.calls.size(), 2u); // shown once, then the sequence ends
  object.Destroy();
  Frame();
  EXPECT_EQ(ads.calls.back(), "hide banner");
}

// Only the banner by default: a full-screen advert needs an operator's advert file.
TEST_F(AdsAndPacingTest, HouseAdvertsAreReadyAfterLoadingAndFullScreenOnlyWithAConfiguredAdvert) {
  RegisterScenes();
  // No fake is installed here, and the cast relies on the world then giving the house service.
  HouseAdService& house = static_cast<HouseAdService&>(AdService::Of(world));
  EXPECT_FALSE(house.IsReady("Banner"));
  house.Initialize(kAdGameId, false);
  EXPECT_FALSE(house.IsReady("Banner"));
  // A little past the loading time, so that frame rounding cannot leave it just short.
  RunFor(HouseAdService::kLoadSeconds + 0.05);
  EXPECT_TRUE(house.IsReady("Banner"));
  const auto advert = std::filesystem::temp_directory_path() / "trix-house-advert-test.txt";
  std::filesystem::remove(advert);
  // The cases build on each other: no preference, then one naming a file that does not exist, then
  // the same path with an empty file. None may count as a configured advert, and showing one must
  // not open the scene.
  for (const char* configured : {"", "missing file", "empty file"}) {
    SCOPED_TRACE(configured);
    if (std::string(configured) == "missing file") world.GetPreferences().SetString("HouseAdvertFile", advert.string());
    if (std::string(configured) == "empty file") std::ofstream(advert).flush();
    EXPECT_FALSE(house.IsReady());
    EXPECT_FALSE(house.IsReady("rewardedVideo"));
    house.Show("rewardedVideo");
    Frames(3);
    EXPECT_EQ(world.GetScenes().GetSceneByName(kHouseAdScene), nullptr);
  }
  // Replaces the empty file. The line ends in a carriage return and a second line follows; neither
  // may reach the label.
  std::ofstream(advert) << "Spring tournament on Friday\r\nsecond line\n";
  EXPECT_TRUE(house.IsReady());
  EXPECT_TRUE(house.IsReady("rewardedVideo"));
  EXPECT_FALSE(house.IsReady("unknown"));
  house.Show("rewardedVideo");
  // Opening and closing the advert scene each get a few frames before the check.
  Frames(3);
  ASSERT_NE(world.GetScenes().GetSceneByName(kHouseAdScene), nullptr);
  EXPECT_EQ(Find("Line")->GetComponent<engine::Label>()->Text(), "Spring tournament on Friday");
  Tap("CloseAd");
  Frames(3);
  EXPECT_EQ(world.GetScenes().GetSceneByName(kHouseAdScene), nullptr);
  std::filesystem::remove(advert);
  house.ShowBanner("Banner");
  EXPECT_TRUE(house.BannerVisible());
  house.HideBanner();
  EXPECT_FALSE(house.BannerVisible());
  EXPECT_NE(world.GetScenes().FindObject("HouseBanner", true), nullptr); // hidden, not destroyed
}

class PerformanceTest : public FrontendFixture {
 protected:
  PerformanceManager& Start() {
    PerformanceManager& manager = world.GetScenes().CreateObject("Performance").AddComponent<PerformanceManager>();
    return manager;
  }
  // Frames at a steady rate until the level changes; the frames it took.
  int FramesToNextStep(PerformanceManager& manager, double fps, int limit = 1000) {
    const int level = manager.PerformanceLevel();
    for (int i = 1; i <= limit; ++i) {
      Frame(1.0 / fps);
      if (manager.PerformanceLevel() != level) return i;
    }
    return -1;
  }
};

TEST_F(PerformanceTest, SteadyAt49StepsOnThe61stSlowFrameAfterEachGraceSecond) {
  PerformanceManager& manager = Start();
  Frame(1.0 / 49.0); // the start
  engine::QualitySettings& quality = engine::QualitySettings::Of(world);
  engine::Light& light = world.GetScenes().CreateObject("Sun").AddComponent<engine::Light>();
  // The average warms up within the first second; then 61 slow frames.
  EXPECT_EQ(FramesToNextStep(manager, 49.0), 49 + 61);
  EXPECT_FALSE(quality.PostProcessing);
  EXPECT_EQ(FramesToNextStep(manager, 49.0), 49 + 61);
  EXPECT_TRUE(light.PerVertex);
  EXPECT_FLOAT_EQ(light.Intensity, 1.5f);
  EXPECT_EQ(FramesToNextStep(manager, 49.0), 49 + 61);
  EXPECT_EQ(quality.QualityLevel, 0);
  EXPECT_FALSE(quality.LinearTextureFilter());
  FramesToNextStep(manager, 49.0);
  EXPECT_FALSE(quality.Multisampling);
  FramesToNextStep(manager, 49.0); // the step that changes nothing
  FramesToNextStep(manager, 49.0);
  EXPECT_EQ(manager.PerformanceLevel(), 6);
  // After the last step the manager switches its own object off, as there is nothing left to
  // lower.
  EXPECT_FALSE(manager.GetObject().IsActiveSelf());
  ASSERT_FALSE(log.empty());
  // Only the start is compared, because the digits after the point depend on rounding in the
  // average.
  EXPECT_TRUE(log.front().starts_with("fps = 49.")) << log.front();
  EXPECT_TRUE(log.front().ends_with(", Perf = 1")) << log.front();
  EXPECT_TRUE(log.back().ends_with(", Perf = 6")) << log.back();
}

TEST_F(PerformanceTest, AtFiftyOrMoreNothingSteps) {
  PerformanceManager& manager = Start();
  // Exactly 50 is not slow: in 600 frames, 12 seconds, the level holds and not even one frame is
  // counted.
  EXPECT_EQ(FramesToNextStep(manager, 50.0, 600), -1);
  EXPECT_EQ(manager.FrameCounter(), 0);
  EXPECT_TRUE(engine::QualitySettings::Of(world).PostProcessing);
}

TEST_F(PerformanceTest, FastFramesNeitherCountNorResetTheSlowOnes) {
  PerformanceManager& manager = Start();
  // About 45 frames, of which some 15 fall after the first second: enough to count, too few for
  // the 61 that would cause a step.
  RunFor(1.5, 1.0 / 30.0);
  const int counted = manager.FrameCounter();
  EXPECT_GT(counted, 0);
  // A few fast frames barely move the average, which stays below 50: still counting.
  Frames(2, 1.0 / 200.0);
  // At least as many as before, so a fast frame must not set the count back to zero.
  EXPECT_GE(manager.FrameCounter(), counted);
}

TEST_F(AdsAndPacingTest, FrameCounterColoursAndText) {
  struct Case {
    double fps;
    engine::Color color;
    std::string text;
  };
  const Case cases[] = {{60.0, engine::Color::Green(), "60 FPS"},
                        {30.0, engine::Color::Green(), "30 FPS"},
                        {20.0, engine::Color::Red(), "20 FPS"},
                        {10.0, engine::Color::Yellow(), "10 FPS"},
                        {5.0, engine::Color::Yellow(), "5 FPS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    engine::SceneObject& object = world.GetScenes().CreateObject("HUDFPS");
    HUDFPS& hud = object.AddComponent<HUDFPS>();
    // Slightly over one second, so a reading taken after a full second is ready even when frames
    // are 0.2 s long.
    RunFor(1.01, 1.0 / c.fps);
    EXPECT_EQ(hud.color, c.color);
    ASSERT_NE(hud.Text(), nullptr);
    EXPECT_EQ(hud.Text()->Text(), c.text);
    // Top right, 10 pixels in, whatever the window.
    const engine::ScreenRect rect = hud.Text()->GetObject().GetComponent<engine::RectTransform>()->GetScreenRect();
    // The left edge: window width 1280, less the margin of 10 and the counter's width of 75.
    EXPECT_NEAR(rect.x, 1280 - 10 - 75, 0.01);
    EXPECT_NEAR(rect.y, 10, 0.01);
    object.Destroy();
    Frame();
  }
}

TEST_F(AdsAndPacingTest, TheFrameCapIsTenUntilTheRingAsksForSixty) {
  world.GetScenes().CreateObject("Limiter").AddComponent<FrameLimiter>();
  // Read without stepping a frame, so the cap must be in place as soon as the component is added.
  EXPECT_EQ(world.GetLoop().GetTargetFrameRate(), 10);
  engine::SceneObject& ring = world.GetScenes().CreateObject("Ring");
  ring.AddComponent<engine::RectTransform>();
  ring.AddComponent<CircularView>();
  // The ring's request is checked after a frame has run, and it must win over the limiter's 10.
  Frame();
  EXPECT_EQ(world.GetLoop().GetTargetFrameRate(), 60);
}

} // namespace
} // namespace trix::testing
