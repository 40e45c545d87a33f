// The avatar choice "Brelm": a ring of avatars to spin and tap, the chosen character, a name
// field and a confirm button; back goes to the menu.
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "frontend/ClientScenes.h"
#include "frontend/SimplaeBack.h"
#include "net/core/PlayerAdmission.h"
#include "presentation/CircularView.h"
#include "presentation/CircularViewManager.h"
#include "presentation/Widgets.h"
#include "table/SceneNames.h"

namespace trix {
namespace {

using Placement = engine::Responsive::Placement;

void Arrange(engine::Component& component, Placement landscape, Placement portrait) {
  component.GetObject().AddComponent<engine::Responsive>(landscape, portrait);
}

// As many characters as pictures and names, so a box shows its own character and name.
constexpr int kCharacters = 10;

} // namespace

void BuildAvatarScene(engine::Scene& scene, const std::vector<std::string>& sprites) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "AvatarCanvas");
  canvas.AddComponent<SimplaeBack>(kMenuScene);
  ui::MakePicture(scene, "Background", canvas, "felt");
  CircularViewManager& manager = canvas.AddComponent<CircularViewManager>();
  manager._sprites = sprites;

  engine::Label& title =
      ui::MakeLabel(scene, "Title", canvas, "Choose your avatar", 52.0f, engine::TextAlign::Center, ui::kGold);
  Arrange(title, {{0.5f, 1}, {0.5f, 1}, {0, -28}, {800, 70}}, {{0.5f, 1}, {0.5f, 1}, {0, -110}, {680, 70}});

  engine::Button& back = ui::MakeButton(scene, "BackButton", canvas, "Back", 28.0f);
  Arrange(back, {{0, 1}, {0, 1}, {24, -24}, {150, 60}}, {{0, 1}, {0, 1}, {24, -24}, {150, 60}});
  back.AddListener([&scene] { scene.Manager().LoadScene(kMenuScene); });

  // The character of the selected avatar.
  engine::RectTransform& stage = ui::MakeNode(scene, "Characters", canvas);
  stage.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {450, 40}, {260, 380}},
                                                     Placement{{0.5f, 1}, {0.5f, 1}, {0, -200}, {240, 340}});
  for (int i = 0; i < kCharacters; ++i) {
    // The seat character of the avatar: its body, and its head over the shoulders.
    engine::RectTransform& character = ui::MakeNode(scene, "Character" + std::to_string(i), stage.GetObject());
    engine::Picture& body =
        ui::MakePicture(scene, "Body", character.GetObject(), "body_" + std::to_string(i) + "_idle");
    ui::RectOf(body).Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {260, 244});
    engine::Picture& head = ui::MakePicture(scene, "Head", character.GetObject(), "head_" + std::to_string(i));
    ui::RectOf(head).Place({0.5f, 0}, {0.5f, 0}, {0, 151}, {146, 162});
    character.GetObject().SetActive(i == manager._lastIndex % kCharacters);
    manager._characters.emplace_back(&character.GetObject());
  }

  // The ring of avatars.
  engine::Picture& ringArea = ui::MakePicture(scene, "Ring", canvas, "white", {0, 0, 0, 0.01f});
  Arrange(ringArea, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-140, 30}, {800, 330}},
          {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {700, 330}});
  CircularView& ring = ringArea.GetObject().AddComponent<CircularView>();
  ring.Radius = 270.0f;
  for (std::size_t i = 0; i < CircularViewManager::Names.size(); ++i) {
    engine::Picture& box = ui::MakePicture(scene, "Box" + std::to_string(i), ringArea.GetObject(), "");
    box.GetObject().AddComponent<engine::Button>();
    engine::Label& name = ui::MakeLabel(scene, "Name", box.GetObject(), "", 24.0f);
    ui::RectOf(name).SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 1}).SetAnchoredPosition({0, -4}).SetSizeDelta({40, 34});
    ring.AddBox(ui::RectOf(box));
    manager._images.emplace_back(&box);
    manager._texts.emplace_back(&name);
  }
  ring.OnBoxTapped([&manager](int index) {
    manager.ScrollToSelected(index);
    // The tap ended the typing: the name field takes it back.
    if (engine::TextField* field = manager._text.Get()) field->Focus();
  });
  ring.ShowInFront(manager._lastIndex);

  // The chosen picture, the name and the confirm button.
  engine::Picture& image =
      ui::MakePicture(scene, "SelectedAvatar", canvas,
                      sprites.empty() ? "" : sprites[static_cast<std::size_t>(manager._lastIndex) % sprites.size()]);
  Arrange(image, {{0.5f, 0}, {0.5f, 0}, {-390, 36}, {100, 100}}, {{0.5f, 0}, {0.5f, 0}, {-250, 210}, {100, 100}});
  engine::TextField& field = ui::MakeTextField(scene, "NameField", canvas, "");
  field.CharacterLimit = Corvane::kMaxPlayerNameCharacters;
  Arrange(field, {{0.5f, 0}, {0.5f, 0}, {-90, 50}, {440, 72}}, {{0.5f, 0}, {0.5f, 0}, {60, 224}, {480, 76}});
  engine::Button& confirm = ui::MakeButton(scene, "ConfirmButton", canvas, "Confirm", 32.0f);
  Arrange(confirm, {{0.5f, 0}, {0.5f, 0}, {270, 50}, {240, 72}}, {{0.5f, 0}, {0.5f, 0}, {0, 90}, {320, 88}});
  confirm.AddListener([&manager, &confirm] { manager.LoadNextScene(confirm); });
  // Enter in the name field confirms.
  field.OnSubmit([&manager, &confirm](const std::string&) { manager.LoadNextScene(confirm); });

  manager._image = &image;
  manager._text = &field;
  field.SetPlaceholder(std::string(
      CircularViewManager::Names[static_cast<std::size_t>(manager._lastIndex) % CircularViewManager::Names.size()]));
}

} // namespace trix
