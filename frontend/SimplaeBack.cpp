// Back key to a named screen, or out of the application.
#include "frontend/SimplaeBack.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"

namespace trix {

void SimplaeBack::OnFrame() {
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (input && input->GetBackKeyDown()) OnBackPressed();
}

void SimplaeBack::OnBackPressed() {
  if (_backSceneName.empty()) {
    GetLoop().Quit(0);
    return;
  }
  GetScenes().LoadScene(_backSceneName);
}

} // namespace trix
