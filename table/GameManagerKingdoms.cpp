// Contract choice and doubling at the table.
#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/media/Localization.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/TableCard.h"
#include "table/TableObserver.h"

namespace trix {

using engine::Debug;

namespace {

constexpr int kKing = 13;
constexpr int kQueen = 12;

void SetButtonShown(engine::Button* button, bool shown) {
  if (button) button->GetObject().SetActive(shown);
}

engine::Picture* PictureOf(engine::Button* button) {
  return button ? button->GetObject().GetComponentInChildren<engine::Picture>(true) : nullptr;
}

// The picture's yellow colour is itself the selection state: DimButton switches it and
// SubmitDoubles reads it through here. A missing button or picture counts as not selected.
bool IsSelected(engine::Button* button) {
  engine::Picture* picture = PictureOf(button);
  return picture && picture->Color() == engine::Color::Yellow();
}

bool HoldsSuit(const std::vector<CardData*>& cards, CardType suit) {
  return std::any_of(cards.begin(), cards.end(), [&](const CardData* c) { return c && c->CardType == suit; });
}

// Marks the cards as doubled and returns them, for the observer.
std::vector<const CardData*> MarkDoubled(const std::vector<CardData*>& doubles) {
  std::vector<const CardData*> doubled;
  for (CardData* card : doubles) {
    if (!card) continue;
    // Written through the pointer, so everyone who holds this card object sees the doubling.
    card->IsDoubled = true;
    doubled.push_back(card);
  }
  return doubled;
}

} // namespace

// ShowKingdomsUI pairs position i with AllKingdoms[i], so changing the order here would hide the
// wrong buttons.
std::array<engine::Button*, 5> GameManager::KingdomButtons() const {
  // In KingdomType value order.
  return {_scene.kingdomKingHearts, _scene.kingdomQueens, _scene.kingdomLatches, _scene.kingdomsTrix,
          _scene.kingdomDiamond};
}

void GameManager::ShowKingdomsUI() {
  // Input stays locked until SetKingDomType accepts the choice.
  _isInputLocked = true;
  if (_scene.kingdomsParent) _scene.kingdomsParent->SetActive(true);
  const std::array<engine::Button*, 5> buttons = KingdomButtons();
  const std::vector<KingdomType>& past = GameConstatnts::PastKingdoms;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SetButtonShown(buttons[i], std::find(past.begin(), past.end(), AllKingdoms[i]) == past.end());
  }
}

// If the choosing seat also has the turn, kingdomIndex is the contract. Otherwise the index is
// discarded and the seat's own player object chooses. Both paths record the contract, inform the
// observer and update the seat and the table text.
void GameManager::SetKingDomType(int kingdomIndex) {
  // Read once, before AddKingdomToGameOrder changes the order, so that every later use means the
  // same seat.
  const int chooser = GameOrder->CurrentPlayer(_playersCount);
  KingdomType chosen = static_cast<KingdomType>(kingdomIndex);
  if (chooser == _playerTurn) {
    // Unlocking must precede SetDoubles, which may open the doubling panel and lock input again.
    // The other way round, the panel would be open over unlocked cards.
    _isInputLocked = false;
    if (_scene.kingdomsParent) _scene.kingdomsParent->SetActive(false);
    Debug::LogError("SetKingDomType GameOrder.IsFirstPlayer = true");
    // Stored before the highlights and doubles, because _cardLogic works both out.
    _cardLogic->KingdomType = chosen;
    // Before the doubles and the opening pass it brings.
    if (_observer) _observer->OnContractChosen(chooser, chosen);
    if (_isNetwork) {
      if (chosen != KingdomType::None) SyncKingdomType(chosen);
      if (IsTrix()) {
        _highLightedCards = TableCardsOf(_cardLogic->GetHighLightedCards({}, SeatCards(LocalSeat()), nullptr));
        highLightedCards(_highLightedCards);
        // The first true gets past the check for moves from other seats, the second makes the pass
        // count as this seat's own. It passes only if the highlights just computed are empty.
        PassIfTrixAndNetwork(true, true);
      }
      // Every device offers the doubling to its own seat only and hears the others' choices.
      SetDoubles(LocalSeat(), SeatCards(LocalSeat()));
    } else {
      // Computer seats settle their doubles inside this call, while the local seat at most gets
      // the panel and finishes in SubmitDoubles.
      for (int s = 0; s < _playersCount; ++s) SetDoubles(s, SeatCards(s));
    }
    if (!_isNetwork && IsTrix()) {
      _highLightedCards = TableCardsOf(_cardLogic->GetHighLightedCards({}, SeatCards(0), nullptr));
      highLightedCards(_highLightedCards);
      if (_highLightedCards->empty()) PlayPass(0);
    }
    GameOrder->AddKingdomToGameOrder(chosen, _playersCount);
  } else {
    Debug::Log("GameOrder.CurrentPlayer(_playersCount) = " + std::to_string(chooser));
    chosen = SeatPlayer(chooser).ChooseContract(ViewOf(chooser));
    _cardLogic->KingdomType = chosen;
    GameOrder->AddKingdomToGameOrder(chosen, _playersCount);
    Debug::Log("SetKingDomType GameOrder.IsFirstPlayer oooops false");
    if (_observer) _observer->OnContractChosen(chooser, _cardLogic->KingdomType);
  }
  Seat(chooser).AssignKingdom(Texts());
  SetKingdomText(_cardLogic->KingdomType);
}

void GameManager::SetKingdomText(KingdomType kingdom) {
  if (!_scene.kingdomText) return;
  std::string term = ToString(kingdom);
  // Turns the enum's name into the term used for the text lookup, so A_B is looked up as "A B".
  std::replace(term.begin(), term.end(), '_', ' ');
  _scene.kingdomText->SetText(Texts().GetDisplayText(term));
}

// For another seat the doubling is completed here. For the local seat nothing is marked yet: the
// panel opens with the possible cards. Without any possible double the method returns before
// either.
void GameManager::SetDoubles(int playerIndex, const std::vector<CardData*>& cards) {
  if (!_cardLogic->CanDouble(cards)) return;
  std::optional<std::vector<CardData*>> possible = _cardLogic->GetPossibleDoubles(cards);
  if (!possible || possible->empty()) return;
  std::vector<CardData*>& doubles = *possible;
  CardData* king = nullptr;
  for (CardData* card : doubles) {
    // Only the rank is compared, so this relies on GetPossibleDoubles offering no king but that of
    // hearts.
    if (card && card->CardPrintedNumber == kKing) {
      king = card;
      break;
    }
  }

  if (playerIndex != LocalSeat()) {
    // Offline the seat's computer player decides; online the seat's own device decided.
    if (!_isNetwork) {
      // The player gets copies and answers with card numbers, so it cannot change the deck's
      // cards; the numbers are matched back to the pointers below.
      std::vector<CardData> offered;
      for (const CardData* card : doubles) {
        if (card) offered.push_back(*card);
      }
      const std::vector<int> wanted = SeatPlayer(playerIndex).ChooseDoubles(ViewOf(playerIndex), offered);
      std::erase_if(doubles, [&](const CardData* card) {
        return !card || std::find(wanted.begin(), wanted.end(), card->CardNumber) == wanted.end();
      });
      // If the seat declined the king, the pointer must be cleared too, or the seat would still be
      // shown as having doubled it.
      if (king && std::find(doubles.begin(), doubles.end(), king) == doubles.end()) king = nullptr;
    }
    const std::vector<const CardData*> doubled = DoubleAtNextMove(playerIndex, doubles);
    // Hearts needs the rank as well, since the king is in the same suit. For the king of hearts
    // and the queen of spades, the king and spades flags are true and this one is false; a check
    // by suit alone would set it.
    const bool queenOfHearts = std::any_of(doubles.begin(), doubles.end(),
                                           [](const CardData* c) { return c && c->Is(CardType::Hearts, kQueen); });
    Seat(playerIndex)
        .SetDoublee(king != nullptr, {HoldsSuit(doubles, CardType::Spades), queenOfHearts,
                                      HoldsSuit(doubles, CardType::Diamond), HoldsSuit(doubles, CardType::Caro)});
    if (_observer && !doubled.empty()) _observer->OnDoubled(playerIndex, doubled);
    return;
  }

  // The king is left out of the suits, otherwise its hearts would bring up the button for the
  // queen of hearts.
  std::vector<CardType> queenTypes;
  for (CardData* card : doubles) {
    if (card && card != king) queenTypes.push_back(card->CardType);
  }
  ShowDoubles(queenTypes, king != nullptr);
}

void GameManager::ShowDoubles(const std::vector<CardType>& queenTypes, bool isKingHearts) {
  // Held until SubmitDoubles or CancelDoubles releases it.
  _isInputLocked = true;
  if (_scene.doublesParent) _scene.doublesParent->SetActive(true);
  SetButtonShown(_scene.kingHeartsDouble, isKingHearts);
  for (std::size_t i = 0; i < _scene.queensDoubles.size(); ++i) {
    // The slot number is the CardType value. SubmitDoubles reads the same slots as spades, hearts,
    // diamond and caro, so the two orders must agree.
    const auto suit = static_cast<CardType>(i);
    SetButtonShown(_scene.queensDoubles[i], std::find(queenTypes.begin(), queenTypes.end(), suit) != queenTypes.end());
  }
}

void GameManager::DimButton(engine::Button* btn) {
  engine::Picture* picture = PictureOf(btn);
  if (!picture) return;
  // Any colour other than white turns white, so a button is never left in a third state.
  picture->SetColor(picture->Color() == engine::Color::White() ? engine::Color::Yellow() : engine::Color::White());
}

void GameManager::SubmitDoubles() {
  const int seat = LocalSeat();
  const std::vector<CardData*> cards = SeatCards(seat);
  if (_cardLogic->CanDouble(cards)) {
    // Starts from every possible double and strikes out what was not selected, so a selected
    // button can never add a card that may not be doubled. With the king of hearts and queen of
    // spades possible and only the spades button yellow, just the queen remains.
    std::vector<CardData*> doubles = _cardLogic->GetPossibleDoubles(cards).value_or(std::vector<CardData*>{});
    const std::array<bool, 4> queens{IsSelected(_scene.queensDoubles[0]), IsSelected(_scene.queensDoubles[1]),
                                     IsSelected(_scene.queensDoubles[2]), IsSelected(_scene.queensDoubles[3])};
    const bool king = IsSelected(_scene.kingHeartsDouble);
    Seat(seat).SetDoublee(king, {queens[0], queens[1], queens[2], queens[3]});
    auto remove = [&](bool keep, CardType suit, int rank) {
      if (keep) return;
      CardData* card = _cardManager->GetCard(suit, rank);
      // Compares pointers, so it depends on GetCard returning the same object the list holds. A
      // card that is not in the list changes nothing.
      std::erase(doubles, card);
    };
    remove(king, CardType::Hearts, kKing);
    remove(queens[0], CardType::Spades, kQueen);
    remove(queens[1], CardType::Hearts, kQueen);
    remove(queens[2], CardType::Diamond, kQueen);
    remove(queens[3], CardType::Caro, kQueen);
    // Sent even when the list is empty, but SyncDoubles lets only its first call through.
    if (_isNetwork) SyncDoubles(doubles);
    const std::vector<const CardData*> doubled = DoubleAtNextMove(seat, doubles);
    if (_observer && !doubled.empty()) _observer->OnDoubled(seat, doubled);
  }
  // Outside the condition, so the table is released and the panel closed even if the hand cannot
  // double.
  _isInputLocked = false;
  if (_scene.doublesParent) _scene.doublesParent->SetActive(false);
}

void GameManager::CancelDoubles() { _isInputLocked = false; }

// Offline a seat's doubles count at once. Online they count from the seat's next move on,
// on every device alike: that move follows them in the order every device hears the
// seat's messages, while "at once" would fall before or after another seat's card
// depending on the device, and the devices would score a trick differently.
std::vector<const CardData*> GameManager::DoubleAtNextMove(int seat, const std::vector<CardData*>& doubles) {
  if (!_isNetwork) return MarkDoubled(doubles);
  // Only queued here: the caller gets the cards back and can tell the observer now, while
  // IsDoubled is set later by ApplyPendingDoubles.
  std::vector<CardData*>& pending = _pendingDoubles[static_cast<std::size_t>(seat)];
  std::vector<const CardData*> doubled;
  for (CardData* card : doubles) {
    if (!card) continue;
    pending.push_back(card);
    doubled.push_back(card);
  }
  return doubled;
}

// Does nothing if the seat has no doubles waiting. The queue is emptied afterwards, so each entry
// is applied once.
void GameManager::ApplyPendingDoubles(int seat) {
  std::vector<CardData*>& pending = _pendingDoubles[static_cast<std::size_t>(seat)];
  MarkDoubled(pending);
  pending.clear();
}

} // namespace trix
