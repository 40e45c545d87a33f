// The game's interface building blocks.
#include "presentation/Widgets.h"

namespace trix::ui {

// The object is created without a parent. Its RectTransform is not filled as in MakeNode, since
// there is nothing above it to fill.
engine::SceneObject& MakeCanvas(engine::Scene& scene, std::string name, int sortingOrder) {
  engine::SceneObject& root = scene.CreateObject(std::move(name));
  root.AddComponent<engine::RectTransform>();
  root.AddComponent<engine::Canvas>().SetSortingOrder(sortingOrder);
  return root;
}

// The base of the other builders here: they add their components to the object this returns, so it
// already has the RectTransform that RectOf needs.
engine::RectTransform& MakeNode(engine::Scene& scene, std::string name, engine::SceneObject& parent) {
  engine::SceneObject& object = scene.CreateObject(std::move(name), &parent);
  return object.AddComponent<engine::RectTransform>().Fill();
}

engine::Picture& MakePicture(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string sprite,
                             engine::Color color) {
  engine::RectTransform& rect = MakeNode(scene, std::move(name), parent);
  engine::Picture& picture = rect.GetObject().AddComponent<engine::Picture>(std::move(sprite));
  picture.SetColor(color);
  return picture;
}

// Text and colour sit on the Label, while size and alignment go into a separate TextStyle on the
// same object. Code that restyles a label later has to fetch that component.
engine::Label& MakeLabel(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string text,
                         float size, engine::TextAlign align, engine::Color color) {
  engine::RectTransform& rect = MakeNode(scene, std::move(name), parent);
  engine::Label& label = rect.GetObject().AddComponent<engine::Label>(std::move(text));
  label.SetColor(color);
  rect.GetObject().AddComponent<engine::TextStyle>(size, align);
  return label;
}

engine::Picture& MakePanel(engine::Scene& scene, std::string name, engine::SceneObject& parent) {
  return MakePicture(scene, std::move(name), parent, "panel", kPanelColor);
}

// The face picture and the Button share one object, and the caption is a child of it. Moving or
// hiding the returned button's object therefore takes the caption along.
engine::Button& MakeButton(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string caption,
                           float textSize) {
  engine::Picture& face = MakePicture(scene, std::move(name), parent, "button", kButtonColor);
  engine::SceneObject& object = face.GetObject();
  engine::Button& button = object.AddComponent<engine::Button>();
  MakeLabel(scene, "Label", object, std::move(caption), textSize);
  return button;
}

engine::Toggle& MakeToggle(engine::Scene& scene, std::string name, engine::SceneObject& parent, std::string caption) {
  engine::RectTransform& rect = MakeNode(scene, std::move(name), parent);
  engine::SceneObject& object = rect.GetObject();
  engine::Toggle& toggle = object.AddComponent<engine::Toggle>();
  engine::Picture& box = MakePicture(scene, "Background", object, "toggle_off");
  RectOf(box).Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44});
  // The checkmark is a child of the box, not of the toggle, so it fills the box and follows it if
  // the box is placed elsewhere. The toggle gets the checkmark's object as its graphic.
  engine::Picture& check = MakePicture(scene, "Checkmark", box.GetObject(), "toggle_on", kGold);
  toggle.SetGraphic(&check.GetObject());
  engine::Label& label = MakeLabel(scene, "Label", object, std::move(caption), 26.0f, engine::TextAlign::Left);
  // The inset of 56 keeps the caption clear of the 44-unit box; change the two together.
  RectOf(label).Fill({56, 0}, {0, 0});
  return toggle;
}

engine::TextField& MakeTextField(engine::Scene& scene, std::string name, engine::SceneObject& parent,
                                 std::string placeholder) {
  engine::Picture& face = MakePicture(scene, std::move(name), parent, "field", engine::Color::White());
  engine::SceneObject& object = face.GetObject();
  engine::TextField& field = object.AddComponent<engine::TextField>();
  engine::Label& text = MakeLabel(scene, "Text", object, "", 28.0f, engine::TextAlign::Left, engine::Color::Black());
  // The typed text and the hint use the same insets, size and alignment, so they start at the same
  // spot.
  RectOf(text).Fill({16, 0}, {16, 0});
  engine::Label& hint =
      MakeLabel(scene, "Placeholder", object, "", 28.0f, engine::TextAlign::Left, {0.45f, 0.45f, 0.45f, 1.0f});
  RectOf(hint).Fill({16, 0}, {16, 0});
  field.SetLabels(&text, &hint);
  // The hint label was created empty; its wording goes in through the field, after SetLabels has
  // given the field both labels.
  field.SetPlaceholder(std::move(placeholder));
  return field;
}

// The component's object must have a RectTransform, because the result of the lookup is
// dereferenced without a test. Objects made by the builders above do.
engine::RectTransform& RectOf(engine::Component& component) {
  return *component.GetObject().GetComponent<engine::RectTransform>();
}

} // namespace trix::ui
