#pragma once
// Adverts of a screen: when the screen starts, the banner is shown as soon as it is ready
// (polled every 0.5 s for as long as the manager lives), and a draw of 0..9 picks a
// full-screen advert: 0 or 1 an interstitial, 5 a rewarded video, anything else none.
// Leaving the screen hides the banner.

#include <string>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"

namespace trix {

class AdManager final : public engine::Component {
 public:
  std::string intName = "video";
  std::string rewardedName = "rewardedVideo";
  std::string BannerName = "Banner";

  void ShowInt();
  void ShowRewardedVideo();

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Sequence ShowBannerWhenReady();
};

} // namespace trix
