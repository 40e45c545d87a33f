#pragma once
// Pointer and back-key input of one world (a service: Input::Of(world)).
//
// The back end (or code acting for the player) feeds events at any time; they take effect
// in the loop's input phase of the next frame, in the order they were fed:
//   PressPointer(screen)    a press: the object under the pointer with a PointerArea gets
//                           OnPointerDown; the press belongs to it until the release
//   MovePointer(screen)     the pointer moves (held or not)
//   ReleasePointer()        the owner of the press gets OnPointerUp
//   PressBackKey()          GetBackKeyDown() is true during the next frame
//   TypeText(utf8)          text typed (to the focused text field); GetTypedText() during the next frame
//   Scroll(steps)           wheel steps; GetScrollDelta() during the next frame
//   PressKey(key)           an editing key; GetKeysDown() during the next frame; Key::Submit
//                           (Enter) also makes GetSubmitDown() true
// Presses on the interface (engine/ui) come first: the frontmost interface element under
// the pointer takes the press, and it goes to the nearest object at or above it with a
// pointer handler; only a press on no interface element reaches the PointerAreas below.
// In every frame after the press frame while the pointer stays down, the owner gets
// OnPointerHold once, moved or not. A handler that is switched off or inactive when an
// event is due does not get it.
//
// Screen positions are pixels of the main camera (see Camera.h).

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/MainLoop.h"
#include "engine/scene/Component.h"

namespace engine {

class World;
class SceneObject;

// What a component implements to hear the pointer on its object's PointerArea.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown() {}
  virtual void OnPointerHold() {}
  virtual void OnPointerUp() {}
};

// Editing keys of a text field.
enum class Key { Backspace, Delete, Left, Right, Home, End, Submit };

// The rectangle of an object that the pointer can press: centred on the object, in its
// local x-y plane, size in local units.
class PointerArea : public Copyable<PointerArea> {
 public:
  PointerArea() = default;
  explicit PointerArea(glm::vec2 size) : _size(size) {}
  const glm::vec2& Size() const { return _size; }
  void SetSize(glm::vec2 size) { _size = size; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The press must not outlive the object it belongs to.
  void OnDestroy() override;

 private:
  glm::vec2 _size{1.0f, 1.0f};
};

// The pointer areas that are enabled and active, so that a press need not walk the scenes.
class LivePointerAreas {
 public:
  const std::vector<PointerArea*>& GetAreas() const { return _areas; }
  void Add(PointerArea* area) { _areas.push_back(area); }
  void Remove(PointerArea* area) { std::erase(_areas, area); }

 private:
  std::vector<PointerArea*> _areas;
};

class Input final : public LoopListener {
 public:
  explicit Input(World& world);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input& Of(World& world);

  void PressPointer(glm::vec2 screen);
  void MovePointer(glm::vec2 screen);
  void ReleasePointer();
  void PressBackKey();
  void TypeText(std::string utf8);
  // The mouse wheel or a two-finger swipe, in wheel steps (positive: content moves up / left).
  void Scroll(glm::vec2 steps);
  void PressKey(Key key);
  // Moves the current press to another object (a scroll area taking over a drag that began on
  // a button in it): that object gets OnPointerDown now and the rest of the press.
  void HandOverPress(SceneObject& to);

  glm::vec2 PointerPosition() const { return _position; }
  // A pointer has pressed or moved since the start: until then nothing lies under it (a
  // headless run never has one, and skips the hover hit test of every frame).
  bool HasPointer() const { return _pointerSeen; }
  bool IsPointerHeld() const { return _held; }
  bool GetBackKeyDown() const { return _backKeyDown; }
  bool GetSubmitDown() const { return _submitDown; }
  // A press went down during this frame's input phase.
  bool GetPointerDown() const { return _pressedThisFrame; }
  glm::vec2 GetScrollDelta() const { return _scroll; }
  const std::string& GetTypedText() const { return _typed; }
  const std::vector<Key>& GetKeysDown() const { return _keys; }
  // The pointer in window pixels, top-left origin (the interface's drawing space).
  glm::vec2 GetPointerTopLeft() const;
  // Events fed but not yet taken by an input phase.
  bool HasPendingEvents() const { return !_pending.empty(); }
  // The object that owns the current press, if any.
  SceneObject* GetPressedObject() const { return _pressedLifetime.expired() ? nullptr : _pressed; }

  // The frontmost object whose PointerArea contains the screen point, or null.
  SceneObject* HitTest(glm::vec2 screen) const;

  void OnInput() override;
  // Drops the press of an object that goes away.
  void Forget(const SceneObject& object);

 private:
  void SetPressed(SceneObject* object);
  struct Event {
    enum class Kind { Press, Move, Release, Back, Text, Key, Scroll } kind;
    glm::vec2 position{0.0f};
    std::string text{};
    engine::Key key = engine::Key::Submit;
  };
  template <class F>
  void Deliver(F&& call);
  SceneObject* HitTestByWalk(glm::vec2 screen) const;

  World& _world;
  std::deque<Event> _pending;
  glm::vec2 _position{0.0f};
  bool _pointerSeen = false;
  bool _held = false;
  bool _pressedThisFrame = false;
  bool _backKeyDown = false;
  bool _submitDown = false;
  glm::vec2 _scroll{0.0f};
  std::string _typed;
  std::vector<Key> _keys;
  SceneObject* _pressed = nullptr;
  // Expires when the pressed object's memory is freed: an interface element can go while
  // held (a window that closes under the pointer) without telling the input.
  std::weak_ptr<const void> _pressedLifetime;
  std::vector<Component*> _spareComponents; // reused by Deliver
};

} // namespace engine
