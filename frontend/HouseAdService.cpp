// House adverts: the game's own banner and full-screen advert.
#include "frontend/HouseAdService.h"

#include <fstream>

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/PersistentObject.h"
#include "frontend/WindowManager.h"
#include "presentation/Widgets.h"
#include "table/SceneNames.h"

namespace trix {
namespace {

// Keeps the service behind one more pointer, so the world's slot stays the same while the
// implementation in it can be exchanged.
struct AdServiceSlot {
  std::unique_ptr<AdService> service;
};

constexpr const char* kBannerObject = "HouseBanner";

} // namespace

// The house adverts are created on the first request only if nothing was installed before, so a
// replacement set early means they are not built at all.
AdService& AdService::Of(engine::World& world) {
  AdServiceSlot& slot = world.GetOrAddService<AdServiceSlot>();
  if (!slot.service) slot.service = std::make_unique<HouseAdService>(world);
  return *slot.service;
}

// The previous service is destroyed here, so references obtained from Of before this call must not
// be used afterwards. Installing null makes the next Of build the house adverts again.
void AdService::Install(engine::World& world, std::unique_ptr<AdService> service) {
  world.GetOrAddService<AdServiceSlot>().service = std::move(service);
}

void HouseAdService::Initialize(std::string gameId, bool /*testMode*/) {
  _gameId = std::move(gameId);
  _initialized = true;
  // Measured in unscaled time, so slowing or pausing the game does not stretch the wait. Calling
  // Initialize again starts the wait anew.
  _readyAt = _world.GetTime().unscaledTime + kLoadSeconds;
}

bool HouseAdService::IsReady() const { return IsReady(kInterstitial); }

// Reads the first line of the file named in the preferences, afresh on each call, so an edited
// file counts at once. No file name, a file that cannot be opened and an empty file all give an
// empty text, which IsReady takes as no advert.
std::string HouseAdService::AdvertText() const {
  const std::string file = _world.GetPreferences().GetString(kAdvertFileKey, "");
  if (file.empty()) return {};
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  // A file with Windows line ends can leave a carriage return at the end of the line, which would
  // otherwise become part of the label's text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The banner needs only the wait to be over, while the two full-screen placements also need an
// advert text. An unknown placement is not ready at all.
bool HouseAdService::IsReady(std::string_view placement) const {
  if (!_initialized || _world.GetTime().unscaledTime < _readyAt) return false;
  if (placement == "Banner") return true;
  return (placement == kInterstitial || placement == "rewardedVideo") && !AdvertText().empty();
}

void HouseAdService::Show(std::string_view placement) {
  if (!IsReady(placement) || placement == "Banner") return;
  // Recorded before the scene is looked up, so the placement counts as shown even where the advert
  // scene is not registered.
  _shown.emplace_back(placement);
  if (_world.GetScenes().IsRegistered(kHouseAdScene)) {
    engine::World* world = &_world;
    // The callback holds the world and its own copy of the text, not this service, which Install
    // could replace before the window has loaded.
    Corvane::WindowManager::Instance(_world).OpenWindow(kHouseAdScene, [world, text = AdvertText()] {
      engine::SceneObject* line = world->GetScenes().FindObject("Line");
      if (auto* label = line ? line->GetComponent<engine::Label>() : nullptr) label->SetText(text);
    });
  }
}

// Only stores the choice. A banner already on screen moves at the next ShowBanner.
void HouseAdService::SetBannerPosition(BannerPosition position) { _position = position; }

bool HouseAdService::BannerVisible() const {
  engine::SceneObject* banner = _world.GetScenes().FindObject(kBannerObject);
  return banner && banner->IsActiveSelf();
}

void HouseAdService::ShowBanner(std::string_view placement) {
  if (!IsReady(placement)) return;
  _shown.emplace_back(placement);
  // HideBanner only switches the banner off, so the search passes true to find the hidden one
  // again and avoid building a second.
  engine::SceneObject* banner = _world.GetScenes().FindObject(kBannerObject, true);
  if (!banner) {
    engine::Scene& scene = _world.GetScenes().GetActiveScene();
    banner = &ui::MakeCanvas(scene, kBannerObject, 50);
    engine::Picture& strip = ui::MakePicture(scene, "Strip", *banner, "panel", ui::kPanelColor);
    ui::RectOf(strip).Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {640, 64});
    engine::Label& text = ui::MakeLabel(scene, "Text", strip.GetObject(), "Trix: invite three friends to a room", 24.0f,
                                        engine::TextAlign::Center, ui::kGold);
    (void)text;
    // Built in whatever scene is active, then kept, so a later screen reuses this banner.
    banner->KeepAcrossScenes();
  }
  if (engine::SceneObject* strip = banner->FindChild("Strip")) {
    auto* rect = strip->GetComponent<engine::RectTransform>();
    const bool top = _position == BannerPosition::TopCenter;
    // Placed again on each call, for new and reused banners alike: y is 1 in both pairs to hang
    // the strip from the top edge and 0 in both to stand it on the bottom edge.
    rect->Place({0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f}, {0, 0}, {640, 64});
  }
  banner->SetActive(true);
}

void HouseAdService::HideBanner() {
  if (engine::SceneObject* banner = _world.GetScenes().FindObject(kBannerObject)) banner->SetActive(false);
}

void BuildHouseAdScene(engine::Scene& scene) {
  // Order 200 puts the advert above the alert and loading windows at 100 and the banner at 50.
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "HouseAdCanvas", 200);
  ui::MakePicture(scene, "Backdrop", canvas, "white", {0.02f, 0.1f, 0.07f, 0.96f});
  // The advert: the game's own splash picture in a gold-rimmed panel.
  engine::Picture& frame = ui::MakePanel(scene, "Advert", canvas);
  using Placement = engine::Responsive::Placement;
  frame.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {760, 460}},
                                                     Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {660, 420}});
  engine::Picture& art = ui::MakePicture(scene, "Picture", frame.GetObject(), "splash_2");
  ui::RectOf(art).Fill({20, 20}, {20, 20});
  // The object name is what Show searches for to put in the advert text; the text given here
  // stands until then.
  engine::Label& line = ui::MakeLabel(scene, "Line", canvas, "Play Trix online: four friends, one table", 34.0f,
                                      engine::TextAlign::Center, ui::kGold);
  // Wrapping makes use of the second placement, which is narrower but twice as high: 660 by 100
  // against 900 by 50.
  line.GetObject().GetComponent<engine::TextStyle>()->Wrap = true;
  // The line hangs just below the picture frame in both placements. The first frame ends at 50 -
  // 230 = -180 and the line starts at -190; the second ends at 80 - 210 = -130 and the line starts
  // at -150.
  line.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0.5f}, {0.5f, 1}, {0, -190}, {900, 50}},
                                                    Placement{{0.5f, 0.5f}, {0.5f, 1}, {0, -150}, {660, 100}});
  engine::Button& close = ui::MakeButton(scene, "CloseAd", canvas, "Close");
  ui::RectOf(close).Place({1, 1}, {1, 1}, {-24, -24}, {160, 60});
  // The canvas reference is good for as long as the button exists, since the button is its child.
  close.AddListener([&canvas] { Corvane::WindowManager::Instance(canvas.GetWorld()).CloseWindow(kHouseAdScene); });
}

} // namespace trix
