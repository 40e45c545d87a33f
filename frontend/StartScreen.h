#pragma once
// The framework's entry to its account screens: connects to the master server and, once
// connected, shows "GameClient_Login"; a failed connection closes the loading window and
// says so.

#include "engine/scene/Component.h"

namespace trix {

class TrixClientAPI;

class StartScreen : public engine::Component {
 public:
  TrixClientAPI* clientApi = nullptr;

  void OnGameRoomsDemoButtonPressed();

 protected:
  void OnStart() override;
};

} // namespace trix
