// The alert and loading windows.
#include "frontend/Dialogs.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "frontend/WindowManager.h"
#include "presentation/Widgets.h"
#include "table/SceneNames.h"

namespace Corvane {

void AlertDialog::SetTitle(std::string title) {
  if (engine::Label* label = titleText.Get()) label->SetText(std::move(title));
}

void AlertDialog::SetMessage(std::string text) {
  if (engine::Label* label = messageText.Get()) label->SetText(std::move(text));
}

// Closes by the same scene name that OpenAlertDialog opens, so the two must stay in step.
void AlertDialog::OnAcceptButtonPressed() { WindowManager::Instance(GetWorld()).CloseWindow(trix::kAlertDialogScene); }

void LoadingDialog::SetMessage(std::string text) {
  if (engine::Label* label = messageText.Get()) label->SetText(std::move(text));
}

// The callback owns its title and text, since the caller's strings may be gone by the time the
// window has loaded. The world is captured by address and must outlive the pending load.
void WindowUtils::OpenAlertDialog(engine::World& world, std::string title, std::string text) {
  WindowManager::Instance(world).OpenWindow(
      trix::kAlertDialogScene, [&world, title = std::move(title), text = std::move(text)] {
        // The lookup is by object name and must match the name BuildAlertDialogScene gives its
        // panel. A different name there would leave both labels empty.
        engine::SceneObject* object = world.GetScenes().FindObject("AlertDialog");
        AlertDialog* dialog = object ? object->GetComponent<AlertDialog>() : nullptr;
        if (!dialog) return;
        dialog->SetTitle(title);
        dialog->SetMessage(text);
      });
}

void WindowUtils::OpenLoadingDialog(engine::World& world, std::string text) {
  WindowManager::Instance(world).OpenWindow(trix::kLoadingDialogScene, [&world, text = std::move(text)] {
    // Same rule as for the alert: the name has to match the panel made in BuildLoadingDialogScene,
    // which is also the object that carries the component.
    engine::SceneObject* object = world.GetScenes().FindObject("LoadingDialog");
    LoadingDialog* dialog = object ? object->GetComponent<LoadingDialog>() : nullptr;
    if (dialog) dialog->SetMessage(text);
  });
}

namespace {

// A window's canvas: over every screen, dimming and blocking what lies behind.
engine::SceneObject& WindowCanvas(engine::Scene& scene, const char* name) {
  // Order 100 lies between the house banner's canvas at 50 and the full-screen advert's at 200,
  // and below the frame-rate counter's at 1000.
  engine::SceneObject& canvas = trix::ui::MakeCanvas(scene, name, 100);
  trix::ui::MakePicture(scene, "Dim", canvas, "white", {0, 0, 0, 0.65f});
  return canvas;
}

} // namespace

void BuildAlertDialogScene(engine::Scene& scene) {
  engine::SceneObject& canvas = WindowCanvas(scene, "AlertCanvas");
  engine::Picture& panel = trix::ui::MakePanel(scene, "AlertDialog", canvas);
  trix::ui::RectOf(panel).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 340});
  engine::SceneObject& object = panel.GetObject();
  // The component sits on the panel and not on the canvas, because OpenAlertDialog looks for both
  // under the panel's name.
  AlertDialog& dialog = object.AddComponent<AlertDialog>();
  engine::Label& title =
      trix::ui::MakeLabel(scene, "Title", object, "", 40.0f, engine::TextAlign::Center, trix::ui::kGold);
  // The three rows share a panel 340 high without touching. Measured from its top, the title takes
  // 24 to 80, the message 85 to 235 (its centre is 10 above the middle) and the button 252 to 316.
  // Changing one height or offset means checking the neighbours.
  trix::ui::RectOf(title).Place({0.5f, 1}, {0.5f, 1}, {0, -24}, {580, 56});
  title.GetObject().GetComponent<engine::TextStyle>()->Bold = true;
  engine::Label& message = trix::ui::MakeLabel(scene, "Message", object, "", 28.0f);
  trix::ui::RectOf(message).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {580, 150});
  message.GetObject().GetComponent<engine::TextStyle>()->Wrap = true;
  engine::Button& accept = trix::ui::MakeButton(scene, "CloseButton", object, "OK");
  trix::ui::RectOf(accept).Place({0.5f, 0}, {0.5f, 0}, {0, 24}, {220, 64});
  // Capturing the dialog by reference works because the button is a child of the dialog's own
  // object.
  accept.AddListener([&dialog] { dialog.OnAcceptButtonPressed(); });
  dialog.titleText = &title;
  dialog.messageText = &message;
}

void BuildLoadingDialogScene(engine::Scene& scene) {
  engine::SceneObject& canvas = WindowCanvas(scene, "LoadingCanvas");
  engine::Picture& panel = trix::ui::MakePanel(scene, "LoadingDialog", canvas);
  trix::ui::RectOf(panel).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 200});
  engine::SceneObject& object = panel.GetObject();
  LoadingDialog& dialog = object.AddComponent<LoadingDialog>();
  engine::Picture& spinner = trix::ui::MakePicture(scene, "Spinner", object, "turn_ring", trix::ui::kGold);
  trix::ui::RectOf(spinner).Place({0.5f, 1}, {0.5f, 1}, {0, -24}, {64, 64});
  engine::Label& message = trix::ui::MakeLabel(scene, "Message", object, "", 28.0f);
  // In the panel of height 200 the spinner takes 24 to 88 from the top and the message 96 to 176,
  // which leaves a gap of 8 between them.
  trix::ui::RectOf(message).Place({0.5f, 0}, {0.5f, 0}, {0, 24}, {520, 80});
  dialog.messageText = &message;
}

} // namespace Corvane
