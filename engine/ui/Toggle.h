#pragma once
// An on/off control. A click (press and release over it) flips it; SetIsOn sets it from code.
// Each change of state runs the change actions with the new state; setting the state it
// already has runs nothing. The optional graphic (a checkmark) is shown exactly when on.
//
//   IsOn(), SetIsOn(on), SetIsOnWithoutNotify(on), AddListener(void(bool))
//   SetGraphic(object), Interactable()/SetInteractable(), IsInteractable() (display groups too)

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Input.h"

namespace engine {

class Toggle : public Copyable<Toggle>, public PointerHandler {
 public:
  using Action = std::function<void(bool)>;

  bool IsOn() const { return _isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void AddListener(Action action) { _actions.push_back(std::move(action)); }
  void SetGraphic(SceneObject* graphic);

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  bool IsInteractable() const;
  // A press by code acting for the player: flips the toggle when it takes input.
  bool Click();

  void OnPointerDown() override;
  void OnPointerUp() override;
  void RemapReferences(const CloneMap& map) override { _graphic = map.Map(_graphic.Get()); }

 protected:
  void OnCreate() override { ShowGraphic(); }

 private:
  void ShowGraphic();

  std::vector<Action> _actions;
  Ref<SceneObject> _graphic;
  bool _isOn = true;
  bool _interactable = true;
  bool _held = false;
};

} // namespace engine
