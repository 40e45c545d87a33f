#pragma once
// The advertising service the client asks for adverts, behind a small interface so that a
// real ad network can be plugged in later. The world holds one (AdService::Of(world));
// until another is installed it is the game's own house service (HouseAdService.h).
//
//   Initialize(gameId, testMode)
//   IsReady()/IsReady(placement)    readiness of the default placement / a named one
//   Show()/Show(placement)          full-screen advert (interstitial / rewarded video)
//   SetBannerPosition(pos), ShowBanner(placement), HideBanner() (hidden, not destroyed)

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace trix {

enum class BannerPosition { TopCenter, BottomCenter };

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(std::string gameId, bool testMode) = 0;
  virtual bool IsReady() const = 0;
  virtual bool IsReady(std::string_view placement) const = 0;
  virtual void Show() = 0;
  virtual void Show(std::string_view placement) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void ShowBanner(std::string_view placement) = 0;
  virtual void HideBanner() = 0;

  static AdService& Of(engine::World& world);
  static void Install(engine::World& world, std::unique_ptr<AdService> service);
};

// The game identifier the splash initialises the service with.
inline constexpr const char* kAdGameId = "trix-house";

} // namespace trix
