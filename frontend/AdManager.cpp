// Banner polling and the chance of a full-screen advert at a screen's start.
#include "frontend/AdManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "frontend/AdService.h"

namespace trix {

void AdManager::OnStart() {
  StartSequence(ShowBannerWhenReady());
  // One draw decides both kinds, so at most one full-screen advert is asked for: two values in ten
  // for the first, one in ten for the second.
  const int r = engine::Random::Range(0, 10);
  if (r == 0 || r == 1) {
    ShowInt();
  } else if (r == 5) {
    ShowRewardedVideo();
  }
}

engine::Sequence AdManager::ShowBannerWhenReady() {
  AdService& ads = AdService::Of(GetWorld());
  while (!ads.IsReady(BannerName)) co_await engine::WaitSeconds{0.5};
  // The position is set first, so the banner is already placed when it is shown.
  ads.SetBannerPosition(BannerPosition::TopCenter);
  ads.ShowBanner(BannerName);
  engine::Debug::Log("ShowBanner");
}

void AdManager::ShowInt() {
  AdService& ads = AdService::Of(GetWorld());
  // An advert that is not ready is skipped, not waited for, unlike the banner.
  if (!ads.IsReady()) return;
  ads.Show();
  engine::Debug::Log("ShowInt");
}

void AdManager::ShowRewardedVideo() {
  AdService& ads = AdService::Of(GetWorld());
  if (!ads.IsReady(rewardedName)) return;
  ads.Show(rewardedName);
  engine::Debug::Log("ShowRew");
}

// Runs whether or not the banner ever appeared, since the polling may have ended before it was
// ready.
void AdManager::OnDestroy() { AdService::Of(GetWorld()).HideBanner(); }

} // namespace trix
