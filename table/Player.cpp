/*
 * Keeps one seat's score, name, away state and markers, and passes changes on to the labels and
 * scene objects it was given, skipping a missing one. AddScore updates Score at once, while the
 * shown number catches up in a coroutine on the StaticAnchor host, or is set directly when no host
 * is active. That coroutine can outlive the seat, so both share a link that Detach clears.
 */
#include "table/Player.h"

#include <charconv>

#include "engine/media/Animator.h"
#include "engine/media/Localization.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "rules/GameConstatnts.h"
#include "table/StaticAnchor.h"

namespace trix {

Player::~Player() { Detach(); }

// Running count-ups hold their own reference to the link, so it stays readable after the seat is
// gone.
void Player::Detach() { _link->player = nullptr; }

void Player::SetDoubleMarkers(engine::SceneObject* kingHearts, std::array<engine::SceneObject*, 4> queens) {
  _kingHeartsDouble = kingHearts;
  _queensDoubles = queens;
}

engine::SceneObject* Player::QueenDoubleMarker(int suit) const {
  return suit >= 0 && suit < 4 ? _queensDoubles[static_cast<std::size_t>(suit)] : nullptr;
}

void Player::AddScore(int addedScore) {
  Score += addedScore;
  if (StaticAnchor* host = GameConstatnts::StaticInstance; host && host->GetObject().IsActiveInHierarchy()) {
    host->StartSequence(AnimateScoreSequence(_scoreOfAnimation, Score));
    return;
  }
  if (ScoreText) ScoreText->SetText(std::to_string(Score));
}

engine::Sequence Player::AnimateScoreSequence(int start, int end) {
  // The seat may go away while this runs on the host; the link tells.
  std::shared_ptr<Link> link = _link;
  // From 0 to -3 the step is -1 and the label shows -1, -2, -3; with equal ends the loop returns
  // before the step is used.
  const int step = end > start ? 1 : -1;
  int shown = start;
  for (;;) {
    // Read again after every wait, because the seat may have been destroyed in between.
    Player* player = link->player;
    if (!player) co_return;
    engine::Label* label = player->ScoreText && !player->ScoreText->IsDestroyed() ? player->ScoreText : nullptr;
    if (shown == end) {
      if (label) label->SetText(std::to_string(end));
      player->_scoreOfAnimation = player->Score;
      co_return;
    }
    shown += step;
    if (label) label->SetText(std::to_string(shown));
    const double frame = GameConstatnts::StaticInstance ? GameConstatnts::StaticInstance->GetTime().deltaTime : 0.0;
    co_await engine::WaitSeconds{frame};
  }
}

void Player::SetName(std::string name) {
  Name = std::move(name);
  if (NameText) NameText->SetText(Name);
}

void Player::SetAway(bool away) {
  // A repeated call must stop here: a second away would save kAwayText as the text to restore.
  if (away == IsAway) return;
  IsAway = away;
  if (NameText) {
    // The name's line says it while the player is away, and gets its text back after.
    if (away) {
      _textBeforeAway = NameText->Text();
      NameText->SetText(kAwayText);
    } else {
      NameText->SetText(_textBeforeAway);
    }
  }
  if (AwayShower) AwayShower(away);
}

void Player::SetImage(const std::string& image) {
  int index = 0;
  const char* end = image.data() + image.size();
  auto [ptr, error] = std::from_chars(image.data(), end, index);
  // The whole text must be a number: "7" passes, while "7a", an empty text or a value too big for
  // int changes nothing.
  if (error != std::errc{} || ptr != end) return;
  if (SkinAssigner) SkinAssigner(index);
}

void Player::AnimateThrowingACard() {
  if (Animator) Animator->SetTrigger(GameConstatnts::ThrowTrigger);
}

void Player::EnableCardBack(bool enabled) {
  if (CardBack) CardBack->SetActive(enabled);
}

void Player::SetDoublee(bool isKingOfHearts, const std::vector<bool>& queenBools) {
  if (_kingHeartsDouble) _kingHeartsDouble->SetActive(isKingOfHearts);
  // A list shorter than four leaves the remaining markers as they were; extra entries are ignored.
  for (std::size_t i = 0; i < queenBools.size() && i < _queensDoubles.size(); ++i) {
    if (_queensDoubles[i]) _queensDoubles[i]->SetActive(queenBools[i]);
  }
}

void Player::AssignKingdom(const engine::Localization& localization) {
  // A mark of its own beside the name: "Computer 2 (My Kingdom)" read as the player's own.
  IsChooser = true;
  if (ChooserMark) ChooserMark->SetActive(true);
  if (ChooserText) ChooserText->SetText(localization.GetDisplayText("chooses this round"));
}

} // namespace trix
