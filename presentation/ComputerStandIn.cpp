/*
 * Watches the table every frame and, when the local seat has something to decide, starts one
 * sequence that waits, asks the seat's computer player and works the matching control. Contracts
 * and doubles are answered by clicking buttons, cards by a simulated pointer press at the card's
 * place on screen. The busy flag is raised before a sequence starts and lowered at its end, so two
 * decisions never overlap. Decisions are made on a view of the table, then carried over to the
 * real buttons and cards.
 */
#include "presentation/ComputerStandIn.h"

#include <algorithm>
#include <array>

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/TableCard.h"

namespace trix {

void ComputerStandIn::OnStart() {
  // Without a tagged table the pointer stays null and OnFrame does nothing.
  if (engine::SceneObject* table = GetScenes().FindWithTag(GameManager::kTag)) {
    _table = table->GetComponent<GameManager>();
  }
}

bool ComputerStandIn::Visible(engine::Button* button) const {
  return button && button->GetObject().IsActiveInHierarchy();
}

void ComputerStandIn::OnFrame() {
  if (!_table || _busy) return;
  // An open panel or dialog is answered before any card is considered, even if the turn test would
  // also pass.
  if (_table->KingdomsPanel() && _table->KingdomsPanel()->IsActiveInHierarchy()) {
    _busy = true;
    StartSequence(ChooseContract());
  } else if (_table->DoublesDialog() && _table->DoublesDialog()->IsActiveInHierarchy()) {
    _busy = true;
    StartSequence(AnswerDoubles());
  } else if (MyTurnToPlay()) {
    _busy = true;
    StartSequence(PlayCard());
  }
}

// The last test blocks a second attempt while the number of played cards is unchanged. After
// acting with 5 cards down, the seat waits until the count differs from 5; the value -1 matches no
// count and so blocks nothing.
bool ComputerStandIn::MyTurnToPlay() const {
  return _table->IsLocalTurn() && _table->IsGameStarted() && _table->CardLogic() &&
         _table->CardLogic()->KingdomType != KingdomType::None &&
         static_cast<int>(_table->PlayedCards().size()) != _tappedAt;
}

engine::Sequence ComputerStandIn::ChooseContract() {
  co_await engine::WaitSeconds{_thinkSeconds};
  // The seat's player decides on its view, which holds copies: the real cards stay undoubled.
  const int seat = _table->LocalSeat();
  const KingdomType wanted = _table->SeatPlayer(seat).ChooseContract(_table->ViewOf(seat));
  const std::array<engine::Button*, 5> buttons = _table->KingdomButtons();
  engine::Button* press = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Buttons and AllKingdoms are matched by position, so both must list the contracts in the same
    // order.
    if (AllKingdoms[i] == wanted && Visible(buttons[i])) press = buttons[i];
  }
  // If the wanted contract has no visible button, the first visible one is pressed instead, so the
  // choice does not stall the game.
  for (engine::Button* button : buttons) {
    if (!press && Visible(button)) press = button;
  }
  if (press) press->Click();
  _busy = false;
}

engine::Sequence ComputerStandIn::AnswerDoubles() {
  co_await engine::WaitSeconds{_thinkSeconds};
  std::vector<CardData> offered;
  // Online the dialog is offered to this device's own seat, which need not be seat 0.
  const int seat = _table->LocalSeat();
  const std::vector<CardData*> mine = _table->SeatCards(seat);
  if (const auto possible = _table->CardLogic()->GetPossibleDoubles(mine)) {
    for (const CardData* card : *possible) {
      if (card) offered.push_back(*card);
    }
  }
  const std::vector<int> wanted = _table->SeatPlayer(seat).ChooseDoubles(_table->ViewOf(seat), offered);
  auto chosen = [&](CardType suit, int rank) {
    // Card numbers run 13 to a suit, starting at rank 2. In the suit with value 1 the queen is 13
    // + 12 - 2 = 23 and the king 24.
    const int number = 13 * static_cast<int>(suit) + rank - 2;
    return std::find(wanted.begin(), wanted.end(), number) != wanted.end();
  };
  constexpr int kKing = 13;
  constexpr int kQueen = 12;
  if (Visible(_table->KingHeartsDoubleButton()) && chosen(CardType::Hearts, kKing)) {
    _table->KingHeartsDoubleButton()->Click();
  }
  const auto& queens = _table->QueenDoubleButtons();
  for (std::size_t suit = 0; suit < queens.size(); ++suit) {
    // The position in the queen buttons is taken as the suit's value, so their order must follow
    // CardType.
    if (Visible(queens[suit]) && chosen(static_cast<CardType>(suit), kQueen)) queens[suit]->Click();
  }
  // Submitting comes last, after the doubles are pressed, and also happens when none were chosen,
  // which is how the seat declines.
  if (Visible(_table->SubmitDoublesButton())) _table->SubmitDoublesButton()->Click();
  _busy = false;
}

TableCard* ComputerStandIn::CardToPlay() const {
  const int seat = _table->LocalSeat();
  const SeatView view = _table->ViewOf(seat); // the choice points into it
  const CardData* choice = _table->SeatPlayer(seat).ChooseCard(view);
  if (!choice) return nullptr; // a pass: the table passes for the seat
  // The seat's player only offers cards the seat may play, like every computer seat.
  return _table->GetCard(seat, choice->CardIndex);
}

engine::Sequence ComputerStandIn::PlayCard() {
  co_await engine::WaitSeconds{_thinkSeconds};
  // The turn may have passed during the wait, so it is checked again before anything is decided.
  if (MyTurnToPlay()) {
    // Decided once per turn: a pass (no card) is left to the table.
    _tappedAt = static_cast<int>(_table->PlayedCards().size());
    if (TableCard* card = CardToPlay()) {
      co_await Tap(*card);
      // Refused (the pointer missed, or the table was not ready): try again.
      if (static_cast<int>(_table->PlayedCards().size()) == _tappedAt) _tappedAt = -1;
    }
  }
  _busy = false;
}

engine::Sequence ComputerStandIn::Tap(TableCard& card) {
  engine::Input& input = engine::Input::Of(GetWorld());
  engine::Camera* camera = engine::Camera::Main(GetScenes());
  // With no camera nothing is pressed; the played count then stays the same and PlayCard clears
  // its mark to try again.
  if (!camera) co_return;
  const glm::vec3 screen = camera->WorldToScreenPoint(card.GetTransform().Position());
  input.PressPointer({screen.x, screen.y});
  co_await engine::WaitSeconds{_holdSeconds};
  input.ReleasePointer();
  // One more frame passes after the release before the caller compares the played count, giving
  // the table a chance to react to it.
  co_await engine::NextFrame{};
}

} // namespace trix
