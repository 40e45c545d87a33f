// Every screen and window, the online ones included, laid out at 16:9, 4:3, 9:16 and an
// ultra-wide window: nothing that is drawn leaves the window, and no two controls or texts
// sit on each other.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "frontend/Dialogs.h"
#include "frontend/HouseAdService.h"
#include "frontend/LobbyScreen.h"
#include "frontend/OnlineScenes.h"
#include "table/SceneNames.h"
#include "tests/frontend/FrontendFixture.h"

namespace trix::testing {
namespace {

// A test parameter: every TEST_P below runs once for each Size in the list at the end of the file,
// so a new window shape only has to be added there.
struct Size {
  int width, height;
};

// Show puts a scene on, with a window over it if one is named, and Check measures what is then
// laid out. The checks are EXPECTs, so one run reports each offending object instead of stopping
// at the first.
class LayoutFitTest : public FrontendFixture, public ::testing::WithParamInterface<Size> {
 protected:
  // The size is set before any test loads a scene, so the first layout is already made for the
  // window under test.
  LayoutFitTest() {
    RegisterScenes();
    RegisterOnlineScenes(world.GetScenes());
    engine::Screen::Of(world).SetSize(GetParam().width, GetParam().height);
  }
  // The screen is loaded afresh on each call, which also clears a window left by the previous one.
  // The window is added to it rather than replacing it, and because it loads asynchronously the
  // run of frames afterwards is needed before anything can be measured.
  void Show(const char* scene, const char* window = nullptr, double seconds = 0.2) {
    world.GetScenes().LoadScene(scene);
    if (window) world.GetScenes().LoadSceneAsync(window, engine::LoadSceneMode::Additive);
    RunFor(seconds);
  }
  // A control, or a text that is not part of one.
  static bool IsControl(const engine::SceneObject& object) {
    return object.GetComponent<engine::Button>() || object.GetComponent<engine::Toggle>() ||
           object.GetComponent<engine::TextField>();
  }
  // The walk starts at the parent, so a control does not count as being inside itself, while the
  // label on a button does. Whatever has an ancestor named "Ring" is left out too, so the ring's
  // members may cover one another.
  static bool InsideControlOrRing(const engine::SceneObject& object) {
    for (const engine::SceneObject* up = object.GetParent(); up; up = up->GetParent()) {
      if (IsControl(*up) || up->GetName() == "Ring") return true;
    }
    return false;
  }
  // A parent and its descendants overlap by design, so such a pair is no collision in either
  // direction.
  static bool Related(const engine::SceneObject& a, const engine::SceneObject& b) {
    return a.IsChildOf(b) || b.IsChildOf(a);
  }
  void Check(const std::string& what) {
    SCOPED_TRACE(what + " at " + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));
    // The solid list below keeps pointers to these elements, so the layout must not be updated
    // again until the pairs have been compared.
    const auto& items = engine::UiLayout::Of(world).Update();
    const float w = static_cast<float>(GetParam().width);
    const float h = static_cast<float>(GetParam().height);
    std::vector<const engine::UiElement*> solid;
    for (const engine::UiElement& item : items) {
      const bool drawn = item.object->GetComponent<engine::Picture>() || item.object->GetComponent<engine::Label>();
      if (!drawn) continue;
      const engine::ScreenRect& r = item.screen;
      // Half a pixel of rounding is allowed on each side: in a window 1280 wide, a right edge at
      // 1280.4 passes and one at 1280.6 fails.
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= w + 0.5f && r.y + r.height <= h + 0.5f)
          << item.object->GetName() << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
      const bool text = item.object->GetComponent<engine::Label>() && !InsideControlOrRing(*item.object);
      const bool strip = item.object->GetName() == "Strip";
      // Only outermost controls, free-standing texts and objects named "Strip" go on to the
      // overlap test. Other pictures, such as backgrounds, are held to the window's edges alone,
      // since controls are meant to lie on them.
      if ((IsControl(*item.object) && !InsideControlOrRing(*item.object)) || text || strip) solid.push_back(&item);
    }
    for (std::size_t i = 0; i < solid.size(); ++i) {
      // Starting after i compares each pair once and never an element with itself.
      for (std::size_t j = i + 1; j < solid.size(); ++j) {
        const engine::ScreenRect overlap = solid[i]->screen.Intersect(solid[j]->screen);
        if (Related(*solid[i]->object, *solid[j]->object)) continue;
        // Windows lie over screens by design: compare within one canvas only, and the
        // banner, which lies over the screen it advertises on, with everything.
        const bool banner = solid[i]->object->GetRoot().GetName() == "HouseBanner" ||
                            solid[j]->object->GetRoot().GetName() == "HouseBanner";
        // Roots are compared by address, not by name. An alert's button over a menu button has
        // another root and is skipped, but if either of the two belongs to the banner the pair is
        // still compared.
        if (!banner && &solid[i]->object->GetRoot() != &solid[j]->object->GetRoot()) continue;
        // Both sides must exceed one pixel to count as a collision, so neighbours that share an
        // edge pass, and so does an overlap 40 wide and 0.8 high.
        EXPECT_FALSE(overlap.width > 1.0f && overlap.height > 1.0f)
            << solid[i]->object->GetName() << " and " << solid[j]->object->GetName();
      }
    }
  }
};

TEST_P(LayoutFitTest, EveryScreenFitsTheWindow) {
  // The two checks fall at about 1 s and 4 s: the second layer comes forward at 3.25 s and the
  // menu replaces the splash at 5.5 s, so longer waits would measure the wrong screen.
  Show(kSplashScene, nullptr, 1.0);
  Check("splash");
  RunFor(3.0);
  Check("splash, second layer");
  Show(kMenuScene);
  Check("menu");
  // With its banner at the top, once the adverts are loaded.
  RunFor(1.0);
  // Without this the next check would pass just as well with no banner on the screen.
  ASSERT_NE(world.GetScenes().FindObject("HouseBanner"), nullptr);
  Check("menu with the banner");
  Show(kAvatarScene);
  Check("avatar choice");
  Show(kMenuScene, trix::kAlertDialogScene);
  Check("alert");
  Show(kMenuScene, trix::kLoadingDialogScene);
  Check("loading");
  Show(kMenuScene, kHouseAdScene);
  Check("house advert");
}

TEST_P(LayoutFitTest, EveryOnlineScreenFitsTheWindow) {
  Show("GameClient_Login");
  Check("login screen");
  for (const char* window : {"GameClient_LoginDialog", "GameClient_RegisterDialog"}) {
    Show("GameClient_Login", window);
    Check(window);
  }
  // The lobby with rooms of long names and full seats, and its windows over it.
  for (const char* window : {static_cast<const char*>(nullptr), "GameClient_ChatDialog",
                             "GameClient_GamePasswordDialog", trix::kLoadingDialogScene}) {
    // The null entry shows the lobby alone. Each round loads a new lobby, so the rooms have to be
    // handed over again every time.
    Show("Lobby", window);
    std::vector<Corvane::SpawnedGameNetwork> rooms(3);
    const std::pair<const char*, int> named[] = {
        {"Mohammed-Abdelrahman,2,", 1}, {"Amal,0,Badr,1,Chadi,2,Dunya-Shahrazad,3,", 4}, {"Quick match room", 2}};
    for (int i = 0; i < 3; ++i) {
      rooms[i].id = i;
      rooms[i].name = named[i].first;
      rooms[i].numPlayers = named[i].second;
      rooms[i].maxPlayers = 4;
      // The second room is both private and full, 4 of 4, so its row is checked with the longest
      // list of names and the private mark set together.
      rooms[i].isPrivate = i == 1;
    }
    // The LobbyScreen can be found only after Show has loaded its scene, and the frames run below
    // let the new rows settle before they are measured.
    world.GetScenes().FindObjectOfType<LobbyScreen>()->ShowRooms(rooms);
    if (auto* number = Find("NumPlayers")) number->GetComponent<engine::Label>()->SetText("1234");
    RunFor(0.2);
    Check(std::string("lobby") + (window ? std::string(" with ") + window : ""));
  }
  Show("GameClient_Game");
  Check("game room");
}

// In order: 16:9, 4:3, 9:16, the ultra-wide window, and 9:16 again at a smaller size, which
// catches anything that fits only because there are enough pixels.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutFitTest,
                         ::testing::Values(Size{1280, 720}, Size{960, 720}, Size{720, 1280}, Size{2560, 1080},
                                           Size{540, 960}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique, hence "1280x720" with a plain x; listing
                           // the same size twice would clash.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
} // namespace trix::testing
