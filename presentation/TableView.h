#pragma once
// What the windowed table adds to the headless one, without touching its behaviour:
//   HandView        playable cards of the local hand stand a little higher (never colour
//                   alone), the card under the pointer lifts, played cards lie turned by a
//                   few degrees (fixed per card, so a replay looks the same)
//   TableFit        fits the hand to the window's width, keeps the seats in view in any
//                   aspect, portrait included, and sets the trick's places so its cards
//                   read as large as the hand's
//   SeatCharacter   a seat's person: body and head billboards facing the camera, the head
//                   turned towards the table's aim target, and short Throw, Win and Lose
//                   gestures from its animator's triggers
//   FadeFromBlack   the fader: from black to clear when shown, then hides itself
// None of them draws random numbers, calls the table or waits for frames, so a headless
// run steps and plays exactly as without them.

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Animator;
class Camera;
class SceneObject;
class SpriteRenderer;
class Picture;
class Rig;
} // namespace engine

namespace trix {

class GameManager;
class TableCard;

class HandView final : public engine::Component {
 public:
  static constexpr float kPlayableLift = 0.06f;
  static constexpr float kHoverLift = 0.1f;
  static constexpr float kTrixStep = 0.24f; // world units between ranks in the layout

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  const engine::SceneObject* Hovered(bool localTurn);
  struct Laid {
    std::size_t played;
    bool localTurn;
    bool started;
    std::size_t playable; // which cards the list holds
    const engine::SceneObject* hovered;
    std::size_t deal; // which data and seat each card holds, and whether it is still held
    bool operator==(const Laid&) const = default;
  };

  GameManager* _table = nullptr;
  // The card under a still pointer stays the same until the pointer moves or a card is played.
  glm::vec2 _hoverAt{-1.0f};
  std::size_t _hoverPlayed = 0;
  const engine::SceneObject* _hovered = nullptr;
  std::optional<Laid> _laid;
};

class TableFit final : public engine::Component {
 public:
  struct Parts {
    engine::SceneObject* hand = nullptr; // the local hand, a child of the camera
    float handWidth = 0.0f;
    // The camera's turn targets, leaned down with it in upright windows.
    std::vector<engine::SceneObject*> turns;
    // Where each seat's card of a trick goes, and each seat's person (null for none).
    std::vector<engine::SceneObject*> grounds;
    std::vector<engine::SceneObject*> people;
  };
  explicit TableFit(Parts parts) : _parts(std::move(parts)) {}
  // A card of the trick is drawn this tall against a card of the hand.
  static constexpr float kTrickCardRatio = 0.95f;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Fit(engine::Camera& camera);
  float FitHand(float halfTan, float aspect);
  void PlaceTrick(engine::Camera& camera, float handScale);
  void PlacePeople(float upright);
  Parts _parts;
  std::vector<glm::vec3> _turnAngles;
  std::vector<glm::vec3> _peopleRest;
  glm::vec3 _cameraRest{0.0f};
  float _lean = 0.0f; // degrees added to the pitch now
  glm::vec3 _handRest{0.0f};
  int _width = 0;
  int _height = 0;
};

class SeatCharacter final : public engine::Component {
 public:
  // emptyUntilSeated: nobody sits here until SetAvatar names who does (an online seat
  // still waiting for its player).
  SeatCharacter(int avatar, engine::SceneObject* body, engine::SceneObject* head, engine::SceneObject* aimTarget,
                bool emptyUntilSeated = false)
      : _avatar(avatar), _body(body), _head(head), _aimTarget(aimTarget), _seated(!emptyUntilSeated) {}
  void SetAvatar(int avatar);
  bool IsSeated() const { return _seated; }
  int Avatar() const { return _avatar; }
  // The gesture now shown: "idle", "throw", "win" or "lose".
  const std::string& Pose() const { return _pose; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // What the billboard and the head's lean follow; unchanged, they stay as they are.
  struct Placed {
    glm::vec3 camera;
    glm::vec3 self;
    glm::vec3 aim;
    float weight;
    std::string pose;
    bool still; // the first still frame lands the gesture's last values
    bool operator==(const Placed&) const = default;
  };
  void Show(const std::string& pose);
  int _avatar;
  engine::SceneObject* _body;
  engine::SceneObject* _head;
  engine::SceneObject* _aimTarget;
  engine::Animator* _animator = nullptr;
  std::size_t _triggersSeen = 0;
  std::string _pose = "idle";
  double _poseStarted = 0.0;
  glm::vec3 _headRest{0.0f};
  std::vector<engine::Rig*> _rigs; // the person's rigs are made with it
  bool _rigsKnown = false;
  std::optional<Placed> _placed;
  bool _seated = true;
};

// Driven by its per-frame step, not a sequence: it must not change how a headless run
// steps its frames.
class FadeFromBlack final : public engine::Component {
 public:
  static constexpr float kSeconds = 0.6f;

 protected:
  void OnEnable() override;
  void OnFrame() override;

 private:
  double _shownAt = 0.0;
};

} // namespace trix
