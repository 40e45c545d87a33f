#pragma once
// The game's own advertising service: house adverts drawn by the game itself, nothing
// fetched from anywhere. Placements are ready a short while after initialisation (as a
// network's would be once loaded): the banner "Banner" (the game's cross-promotion) always;
// the default interstitial and "rewardedVideo" only when an operator has configured an
// advert for them: the preference "HouseAdvertFile" names a text file whose first line is
// the advert's text. Without one a player never meets a full-screen advert.
// A full-screen advert is the window scene "HouseAd" (a picture, the advert's text as
// "Line" and a "CloseAd" button, so the menu's back key closes it too); the banner is a
// kept object "HouseBanner" at the top or bottom of the window.

#include <string>
#include <vector>

#include "frontend/AdService.h"
#include "table/SceneNames.h"

namespace engine {
class World;
class Scene;
} // namespace engine

namespace trix {

class HouseAdService final : public AdService {
 public:
  explicit HouseAdService(engine::World& world) : _world(world) {}

  static constexpr double kLoadSeconds = 1.0;

  void Initialize(std::string gameId, bool testMode) override;
  bool IsReady() const override;
  bool IsReady(std::string_view placement) const override;
  void Show() override { Show(kInterstitial); }
  void Show(std::string_view placement) override;
  void SetBannerPosition(BannerPosition position) override;
  void ShowBanner(std::string_view placement) override;
  void HideBanner() override;

  bool Initialized() const { return _initialized; }
  const std::string& GameId() const { return _gameId; }
  // What was shown, for the curious (and the tests).
  const std::vector<std::string>& Shown() const { return _shown; }
  bool BannerVisible() const;

  static constexpr std::string_view kInterstitial = "video";
  static constexpr std::string_view kAdvertFileKey = "HouseAdvertFile";

  // The configured advert's text; empty when none is configured or its file cannot be read.
  std::string AdvertText() const;

 private:
  engine::World& _world;
  std::string _gameId;
  double _readyAt = 0.0;
  bool _initialized = false;
  BannerPosition _position = BannerPosition::BottomCenter;
  std::vector<std::string> _shown;
};

void BuildHouseAdScene(engine::Scene& scene);

} // namespace trix
