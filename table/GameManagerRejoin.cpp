// Taking a seat back: the table stands where the game is, from the game server's history,
// and the seats whose players left are shown as away.
#include <utility>

#include "engine/core/Debug.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/TableCard.h"
#include "table/TableObserver.h"

namespace trix {

using engine::Debug;

namespace {

constexpr int kKing = 13;
constexpr int kQueen = 12;

} // namespace

void GameManager::OnSeatAway(int playerIndex, bool isAway) {
  if (playerIndex < 0 || playerIndex >= _playersCount) return;
  _away[static_cast<std::size_t>(playerIndex)] = isAway;
  Debug::Log("Seat " + std::to_string(playerIndex) + (isAway ? " is away" : " is back"));
  if (_isMatchReady) Seat(playerIndex).SetAway(isAway);
}

void GameManager::Rejoin(const PendingRejoin& rejoin) {
  const MatchHistoryMessage& history = rejoin.History;
  // The game order as the server scored it, whatever this program remembered.
  GameOrder = std::make_unique<trix::GameOrder>();
  GameConstatnts::ResetPastKingdoms();
  if (history.FirstChooser >= 0) GameOrder->Initialize(history.FirstChooser);
  for (const PlayedContract& played : history.Contracts) {
    const auto kingdom = static_cast<KingdomType>(played.Kingdom);
    GameOrder->AddKingdomToGameOrder(kingdom, _playersCount);
    GameOrder->AddMatchResult(std::vector<std::int32_t>(played.Scores.begin(), played.Scores.end()), kingdom);
    GameOrder->Maintain(_playersCount);
  }
  DisplayLastResultsOnScreen();

  _isRegistered = false;
  _isMatchReady = false;
  OnPlayerRegistered(rejoin.CurrentPlayer);
  if (_observer) _observer->OnRejoined(history.Contracts);
  // Nothing replayed is sent again.
  INetworkRequest* sender = std::exchange(_networkSender, nullptr);
  _replaying = true;
  OnMatchReady(rejoin.Match);
  if (_isMatchReady && history.Kingdom >= 0) {
    const int chooser = GameOrder->CurrentPlayer(_playersCount);
    if (chooser == LocalSeat()) _isSyncKingdom = true;
    ApplyKingdom(chooser, static_cast<KingdomType>(history.Kingdom));
    for (const std::int32_t move : history.Moves) {
      if (move >= HistoryMove::kDoubles) {
        const int packed = move - HistoryMove::kDoubles;
        ReplayDoubles(packed / 32, packed % 32);
      } else if (move >= HistoryMove::kPass) {
        CardSelectedWithIndex(move - HistoryMove::kPass, kPassCard, true, true);
      } else {
        CardSelectedWithIndex(move / 16, move % 16, true, false);
      }
    }
    // A trick completed by the last move is scored now, as the server did.
    FlushRoundLogic();
  }
  _replaying = false;
  _networkSender = sender;
  for (int seat = 0; seat < _playersCount && _isMatchReady; ++seat) Seat(seat).SetAway(IsSeatAway(seat));
  Debug::Log("Rejoined at seat " + std::to_string(LocalSeat()) + " after " + std::to_string(history.Moves.size()) +
             " moves");
  if (_isMatchReady) TakeUpLocalTurn(history);
}

void GameManager::ReplayDoubles(int seat, int mask) {
  if (seat < 0 || seat >= _playersCount) return;
  std::vector<CardData*> cards;
  for (int suit = 0; suit < 4; ++suit) {
    if (mask & (1 << suit)) cards.push_back(_cardManager->GetCard(static_cast<CardType>(suit), kQueen));
  }
  if (mask & HistoryMove::kKingBit) cards.push_back(_cardManager->GetCard(CardType::Hearts, kKing));
  std::erase_if(cards, [seat](const CardData* card) { return !card || card->PlayerIndex != seat; });
  if (seat != LocalSeat()) {
    if (!cards.empty()) SetDoubles(seat, cards);
    return;
  }
  // This seat's own doubles, as its dialog (or the computer holding it) gave them.
  _isSyncDoubles = true;
  bool king = false;
  std::vector<bool> queens(4, false);
  for (const CardData* card : cards) {
    if (card->CardPrintedNumber == kKing)
      king = true;
    else
      queens[static_cast<std::size_t>(card->CardType)] = true;
  }
  Seat(seat).SetDoublee(king, queens);
  const std::vector<const CardData*> doubled = DoubleAtNextMove(seat, cards);
  if (_observer && !doubled.empty()) _observer->OnDoubled(seat, doubled);
}

void GameManager::TakeUpLocalTurn(const MatchHistoryMessage& history) {
  const int mine = LocalSeat();
  if (_isContractOver) return;
  if (history.Kingdom < 0) {
    if (_playerTurn == mine) ShowKingdomsUI();
    return;
  }
  if (!_isSyncDoubles) SetDoubles(mine, SeatCards(mine));
  if (_playerTurn != mine) {
    _highLightedCards.reset();
    highLightedCards(_highLightedCards);
    return;
  }
  const std::vector<CardData*> trick = GroundCards();
  _highLightedCards = TableCardsOf(_cardLogic->GetHighLightedCards(trick, SeatCards(mine), LeadCard()));
  highLightedCards(_highLightedCards);
  // In Trix a seat with nothing to lay passes at once.
  PassIfTrixAndNetwork(true, true);
}

} // namespace trix
