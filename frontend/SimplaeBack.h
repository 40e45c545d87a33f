#pragma once
// The back key of a screen: goes to its back scene, or leaves the application when none is set.

#include <string>

#include "engine/scene/Component.h"

namespace trix {

class SimplaeBack final : public engine::Component {
 public:
  SimplaeBack() = default;
  explicit SimplaeBack(std::string backSceneName) : _backSceneName(std::move(backSceneName)) {}
  void OnBackPressed();

 protected:
  void OnFrame() override;

 private:
  std::string _backSceneName;
};

} // namespace trix
