#pragma once
// One seat at the table: its score in the current contract, its labels and character,
// and the reference points the table's animations aim at. Set up with the table scene
// and owned by the table controller.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {
class Animator;
class Label;
class Localization;
class SceneObject;
} // namespace engine

namespace trix {

class Player {
 public:
  Player() = default;
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  int Index = 0;
  int NetworkIndex = 0;
  int Score = 0;
  std::string Name;
  engine::Label* ScoreText = nullptr;
  engine::Label* NameText = nullptr;
  engine::Animator* Animator = nullptr;
  engine::SceneObject* CardBack = nullptr;
  engine::SceneObject* CardLatchTransformHelper = nullptr;
  engine::SceneObject* CardGroundTransformHelper = nullptr;
  engine::SceneObject* CameraRotationHelper = nullptr;
  engine::SceneObject* AimTargetTransformHelper = nullptr;
  // The round's chooser: a mark shown beside the seat (a crown) and its caption.
  bool IsChooser = false;
  engine::SceneObject* ChooserMark = nullptr;
  engine::Label* ChooserText = nullptr;
  // Shows an avatar on the seat (its frame, its person); filled in by the scene.
  std::function<void(int)> ShowAvatar;
  // Gives the seat's character a skin by index; empty when the character has none.
  std::function<void(int)> SkinAssigner;
  // Dims the seat's portrait while its player is away; empty when the view has none.
  std::function<void(bool)> AwayShower;
  bool IsAway = false;
  static constexpr const char* kAwayText = "Reconnecting\u2026";

  // Markers shown next to a seat that doubled: the King of Hearts, and one per queen in suit order.
  void SetDoubleMarkers(engine::SceneObject* kingHearts, std::array<engine::SceneObject*, 4> queens);

  // Score := Score + addedScore; the shown score then counts to it.
  void AddScore(int addedScore);
  void SetName(std::string name);
  // The text is a skin index; anything else leaves the character as it is.
  void SetImage(const std::string& image);
  // The seat's player left (the computer plays the held seat) or is back.
  void SetAway(bool away);
  void AnimateThrowingACard();
  void EnableCardBack(bool enabled);
  void SetDoublee(bool isKingOfHearts, const std::vector<bool>& queenBools);
  // Marks the round's chooser: shows ChooserMark, its caption localized.
  void AssignKingdom(const engine::Localization& localization);

  // Moves the shown score one point per frame from start to end (runs on the long-lived host).
  engine::Sequence AnimateScoreSequence(int start, int end);
  int ScoreOfAnimation() const { return _scoreOfAnimation; }

  engine::SceneObject* KingHeartsDoubleMarker() const { return _kingHeartsDouble; }
  engine::SceneObject* QueenDoubleMarker(int suit) const;

  // The table goes away: a count-up still running stops touching this seat.
  void Detach();

 private:
  struct Link {
    Player* player = nullptr;
  };

  engine::SceneObject* _kingHeartsDouble = nullptr;
  std::array<engine::SceneObject*, 4> _queensDoubles{};
  int _scoreOfAnimation = 0;
  std::string _textBeforeAway;
  std::shared_ptr<Link> _link = std::make_shared<Link>(Link{this});
};

} // namespace trix
