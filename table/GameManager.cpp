/*
 * Runs one contract at the table as a chain of delayed calls. TableStart deals and, when seat 0
 * does not lead, starts ExecuteNextTurnAutomatic, which moves the turn on and either has a
 * computer seat play or waits for seat 0. Both kinds of play go through CardSelectedWithIndex,
 * which lays the card and counts it in HandleRoundTurn; every fourth card schedules
 * ExecuteRoundLogic to score and test for the end. The steps share _playerTurn, _roundTurn and
 * _playedCards, so the order of their updates matters. A networked table leaves TableStart before
 * the deal.
 */
#include "table/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/media/Animator.h"
#include "engine/media/Localization.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "rules/GameConstatnts.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/TableCard.h"
#include "table/TableObserver.h"

namespace trix {

using engine::Debug;

GameManager::GameManager() : _cardManager(std::make_unique<CardManager>()) {}

GameManager::~GameManager() = default;

// Must have run before an offline table starts, because TableStart asks GameOrder for the first
// player unconditionally.
void GameManager::InitializeGameOrder() {
  GameOrder = std::make_unique<trix::GameOrder>();
  GameConstatnts::ResetPastKingdoms();
}

void GameManager::SetSceneReferences(TableSceneReferences references) {
  _scene = std::move(references);
  // Beat() divides by bpm, so zero or less is replaced; 91 gives a beat of about 0.659 s.
  if (_scene.bpm <= 0.0f) _scene.bpm = 91.0f;
  _players.clear();
  for (auto& player : _scene.players) _players.push_back(player.get());
}

void GameManager::OnCreate() { GetObject().SetTag(kTag); }

void GameManager::OnStart() { StartSequence(TableStart()); }

void GameManager::OnDestroy() {
  _networkSender = nullptr;
  // Count-ups on the long-lived host must not reach into this table any more.
  for (Player* player : _players) player->Detach();
}

// LastTimeTicked works from these two stored values: at time 10 s with a beat of 0.659 s, fifteen
// beats have passed and the phase is about 0.11 s.
void GameManager::OnFrame() {
  _tickTime = GetTime().time;
  _tickBeat = Beat();
  if (engine::Input* input = GetWorld().GetService<engine::Input>(); input && input->GetBackKeyDown()) {
    if (_backKeyHandler) {
      _backKeyHandler();
    } else {
      OnBackPressed();
    }
  }
}

const engine::Localization& GameManager::Texts() const { return GetWorld().GetOrAddService<engine::Localization>(); }

bool GameManager::IsTrix() const { return _cardLogic && _cardLogic->KingdomType == KingdomType::Trix; }

// ---- table start ----

engine::Sequence GameManager::TableStart() {
  _isNetwork = GameConstatnts::IsNetwork;
  _cardLogic = std::make_unique<TrixLogic>(*_cardManager);
  DisplayLastResultsOnScreen();
  // The networked table waits for its match instead (registration, then the server's seed).
  if (_isNetwork) {
    StartNetworkTable();
    co_return;
  }

  if (GameOrder->IsFirstGame()) {
    // StartGame only sets the flag that WaitUntilGameStarts polls below; in later contracts the
    // flag is set at once, so that wait ends without the 5 s.
    Invoke("StartGame", 5.0, [this] { StartGame(); });
  } else {
    if (_scene.cameraAnimation) _scene.cameraAnimation->SetEnabled(false);
    _isGameStarted = true;
  }
  EnableAnimationRig(false);
  EnableDummyCardBacks(false);
  if (_scene.localSeatTopObject) _scene.localSeatTopObject->SetActive(false);
  co_await WaitUntilGameStarts();

  if (_scene.faderCanvas) _scene.faderCanvas->SetActive(true);
  co_await engine::WaitSeconds{0.35};

  if (_scene.localSeatTopObject) _scene.localSeatTopObject->SetActive(true);
  EnableDummyCardBacks(true);
  EnableAnimationRig(true);
  if (_scene.cameraAnimation) _scene.cameraAnimation->SetEnabled(false);
  _dealSeed = engine::Random::Range(0, 32767);
  // Seeds from 0 to 32767 fit in 16 bits, so the cast loses nothing. The cards must be dealt and
  // assigned before SeatCards is used below, since it finds a seat's cards through their Data.
  _cardManager->Initialize(static_cast<std::int16_t>(_dealSeed));
  AssignCardsDataAndUI();
  if (_observer) _observer->OnDeal(_dealSeed);

  int first = _cardLogic->GetFirstPlayerIndex();
  if (GameOrder->IsFirstGame()) {
    // Only the first contract takes its leader from the deal; it is stored here, and later
    // contracts ask the order instead.
    GameOrder->Initialize(first);
  } else {
    first = GameOrder->CurrentPlayer(_playersCount);
  }
  if (first != 0) {
    _awaitingFirstTurn = true;
    SetKingDomType(-1);
    for (int s = 0; s < _playersCount; ++s) SetDoubles(s, SeatCards(s));
  } else {
    ShowKingdomsUI();
  }
  Invoke("FadeCards", 0.1, [this] { FadeCards(); });
  co_await engine::WaitSeconds{1.0};

  if (first != 0) {
    // One seat too low on purpose, because ExecuteNextTurnAutomatic increments before it plays:
    // leader 3 is stored as 2 and becomes 3 again.
    _playerTurn = first - 1;
    ExecuteNextTurnAutomatic();
  }
}

engine::Sequence GameManager::WaitUntilGameStarts() {
  _isInputLocked = true;
  co_await engine::WaitUntil{[this] { return _isGameStarted; }};
  _isInputLocked = false;
}

void GameManager::StartGame() { _isGameStarted = true; }

void GameManager::OnBackPressed() {
  if (_isNetwork) {
    DisconnectGameServer();
    Debug::Log("Disconnected");
  }
  GetScenes().LoadSceneAsync(_scene.backScene);
}

void GameManager::AssignCardsDataAndUI() {
  _cardManager->AssignData(_scene.cards);
  _cardManager->AssignUI(_scene.cards, [this](TableCard* card, int cardNumber) {
    engine::SpriteRenderer* face = card->FaceRenderer();
    // A card number without a sprite keeps the face it has.
    if (face && cardNumber >= 0 && static_cast<std::size_t>(cardNumber) < _scene.sprites.size()) {
      face->SetSprite(_scene.sprites[static_cast<std::size_t>(cardNumber)]);
    }
  });
}

// ---- seats and cards ----

Player& GameManager::Seat(int seat) const {
  TRIX_ASSERT(seat >= 0 && static_cast<std::size_t>(seat) < _players.size());
  return *_players[static_cast<std::size_t>(seat)];
}

TableCard* GameManager::GetCard(int playerIndex, int cardIndex) const {
  if (cardIndex < 0 || cardIndex >= kCardsPerSeat || playerIndex < 0 || playerIndex >= _playersCount) {
    return nullptr;
  }
  // Cards lie in blocks by seat: seat 2, card 5 is entry 2 * 13 + 5 = 31.
  const auto k = static_cast<std::size_t>(playerIndex * kCardsPerSeat + cardIndex);
  return k < _scene.cards.size() ? _scene.cards[k] : nullptr;
}

std::vector<CardData*> GameManager::SeatCards(int playerIndex) const {
  std::vector<CardData*> cards;
  cards.reserve(kCardsPerSeat);
  for (TableCard* card : _scene.cards) {
    if (card->Data && card->Data->PlayerIndex == playerIndex) cards.push_back(card->Data);
  }
  return cards;
}

std::vector<CardData*> GameManager::GroundCards() const {
  // The newest cards come first, so the first _roundTurn entries are the trick in progress: with
  // six cards played and _roundTurn at 2, entries 0 and 1. After a fourth card _roundTurn is 0 and
  // the ground counts as empty, though the cards stay in the list.
  const std::size_t count =
      IsTrix() ? _playedCards.size() : std::min(_playedCards.size(), static_cast<std::size_t>(_roundTurn));
  std::vector<CardData*> ground;
  ground.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ground.push_back(_playedCards[i]->Data);
  return ground;
}

CardData* GameManager::LeadCard() const {
  const std::vector<CardData*> ground = GroundCards();
  // The last entry is the oldest one, hence the card that opened the trick.
  return ground.empty() ? nullptr : ground.back();
}

// Keeps the order of data; an entry that no table card shows is left out.
std::vector<TableCard*> GameManager::TableCardsOf(const std::vector<CardData*>& data) const {
  std::vector<TableCard*> found;
  found.reserve(data.size());
  for (CardData* wanted : data) {
    for (TableCard* card : _scene.cards) {
      if (card->Data == wanted) {
        found.push_back(card);
        break;
      }
    }
  }
  return found;
}

// ---- turn loop ----

void GameManager::IncrementTurn() { _playerTurn = _playerTurn >= _playersCount - 1 ? 0 : _playerTurn + 1; }

void GameManager::SetSeatPlayer(int seat, ComputerPlayer* player) {
  if (seat >= 0 && seat < _playersCount) _seatPlayers[static_cast<std::size_t>(seat)] = player;
}

// Falls back to the heuristic for an empty slot and also for a seat number out of range.
ComputerPlayer& GameManager::SeatPlayer(int seat) {
  ComputerPlayer* player = seat >= 0 && seat < _playersCount ? _seatPlayers[static_cast<std::size_t>(seat)] : nullptr;
  return player ? *player : _heuristic;
}

SeatView GameManager::ViewOf(int seat) const {
  std::array<int, 4> scores{};
  for (std::size_t s = 0; s < _players.size() && s < scores.size(); ++s) scores[s] = _players[s]->Score;
  return MakeSeatView(seat, _cardManager->Cards(), _cardLogic ? _cardLogic->KingdomType : KingdomType::None, _events,
                      scores, GameConstatnts::PastKingdoms, _roundTurn,
                      GameOrder ? GameOrder->CurrentPlayer(_playersCount) : -1);
}

void GameManager::PlayPass(int seat) {
  // An event without a card records the pass. _roundTurn stays as it is, so a pass never completes
  // a round.
  _events.push_back({seat, std::nullopt});
  Debug::Log("Pass");
  SFXManager::PlayClip(_scene.passClip);
  if (_observer) _observer->OnPass(seat);
  Invoke("ExecuteNextTurnAutomatic", LastTimeTicked() + 2.0 * Beat(), [this] { ExecuteNextTurnAutomatic(); });
}

void GameManager::ExecuteNextTurnAutomatic() {
  // Has to come before the play below, because offline CardSelectedWithIndex refuses computer
  // seats too while the input is locked.
  _isInputLocked = false;
  _awaitingFirstTurn = false;
  IncrementTurn();

  if (_playerTurn != 0) {
    _highLightedCards.reset();
    const SeatView view = ViewOf(_playerTurn); // the chosen card points into it
    const CardData* card = SeatPlayer(_playerTurn).ChooseCard(view);
    if (!card) {
      // PlayPass has already scheduled the next turn, so this returns before the scheduling at the
      // end.
      PlayPass(_playerTurn);
      return;
    }
    CardSelectedWithIndex(_playerTurn, card->CardIndex, false, false);
  } else {
    const std::vector<CardData*> ground = GroundCards();
    CardData* lead = ground.empty() ? nullptr : ground.back();
    const std::vector<CardData*> myCards = SeatCards(0);
    _highLightedCards = TableCardsOf(_cardLogic->GetHighLightedCards(ground, myCards, lead));
    highLightedCards(_highLightedCards);
    // Only Trix passes for want of a playable card.
    if (IsTrix() && _highLightedCards->empty()) PlayPass(0);
  }

  StartSequence(AnimateAimTargetToPlayer(_playerTurn, 1.0f / 6.0f, false));
  // Seat 0 is left out because its turn lasts until the player acts; CardSelectedWithIndex or
  // PlayPass then schedules the next one.
  if (_playerTurn != 0 && !_isNetwork) {
    Invoke("ExecuteNextTurnAutomatic", LastTimeTicked() + 2.0 * Beat(), [this] { ExecuteNextTurnAutomatic(); });
  }
}

// Returns true only once the card is played. Offline, a refused play leaves the turn, the trick
// and the events as they were.
bool GameManager::CardSelectedWithIndex(int playerIndex, int cardIndex, bool isFromOtherPlayer, bool isPass) {
  if (_isNetwork) {
    // playerIndex goes in by reference, so the code below uses whatever seat NetworkPlay leaves in
    // it.
    if (!NetworkPlay(playerIndex, cardIndex, isFromOtherPlayer, isPass)) return false;
  } else {
    // Until the first turn of a contract led by a computer seat, a tap is as refused as
    // one while the input is locked: it is nobody's turn yet.
    if (_isInputLocked || (playerIndex == 0 && _awaitingFirstTurn)) return false;
    if (playerIndex != _playerTurn) {
      Debug::Log("IsNormalGameplayAndInvalidTurn");
      return false;
    }
  }
  TableCard* card = GetCard(playerIndex, cardIndex);
  if (!card || !card->Data) {
    Debug::Log(std::string("Card is null && ispass = ") + (isPass ? "True" : "False"));
    return false;
  }
  const bool isLocal = !isFromOtherPlayer && playerIndex == LocalSeat();
  // Without a highlighted set this check is skipped; with one, a local card outside it is refused
  // and the highlights are shown again.
  if (isLocal && _highLightedCards &&
      std::find(_highLightedCards->begin(), _highLightedCards->end(), card) == _highLightedCards->end()) {
    Debug::Log("PlayerDoesnotHaveAValidHighlightedCard");
    highLightedCards(_highLightedCards);
    return false;
  }
  if (_isNetwork) {
    if (!isFromOtherPlayer) IncrementTurn();
    ApplyPendingDoubles(playerIndex);
  }

  // Offline, this holds off further plays until ExecuteNextTurnAutomatic opens the input again.
  _isInputLocked = true;
  DisableOnClickScriptForCard(card);
  // Inserting at the front keeps the newest card first; GroundCards and ExecuteRoundLogic both
  // count from there.
  _playedCards.insert(_playedCards.begin(), card);
  // Must precede AddsTrixPlayersWhoFinishesByOrder, which would otherwise still find the seat's
  // last card in hand.
  card->Data->IsAvailable = false;
  _events.push_back({playerIndex, *card->Data});
  AddsTrixPlayersWhoFinishesByOrder(playerIndex);
  if (_observer) _observer->OnCardPlayed(playerIndex, *card->Data);
  card->Throw();
  // The local hand's cards leave the hand for the table.
  if (playerIndex == LocalSeat() && _scene.thrownCardsParent) card->GetObject().SetParent(_scene.thrownCardsParent);
  StartSequence(AnimateCardToGround(&card->GetObject(), playerIndex, 1.0f / 6.0f));
  Seat(playerIndex).AnimateThrowingACard();
  // Must precede CallNextAutomaticTurnOnBeat, which recognises a completed round by _roundTurn
  // being back at 0.
  HandleRoundTurn();
  if (_isNetwork) {
    SendCardIndexOverNetwork(cardIndex, isFromOtherPlayer);
  } else if (playerIndex == 0) {
    CallNextAutomaticTurnOnBeat();
  }
  return true;
}

void GameManager::HandleRoundTurn() {
  ++_roundTurn;
  if (_roundTurn == _playersCount) {
    _roundTurn = 0;
    _roundLogicPending = true;
    // Falls due before the next turn, which waits the phase plus at least two beats, because the
    // phase is shorter than a beat. With a beat of 0.66 s and a phase of 0.11 s, scoring comes
    // after 0.88 s and the next turn after 1.43 s.
    Invoke("ExecuteRoundLogic", Beat() + 2.0 * LastTimeTicked(), [this] { ExecuteRoundLogic(); });
  }
}

void GameManager::CallNextAutomaticTurnOnBeat() {
  // A round that seat 0 completes gets two extra beats before the next turn.
  const double beats = _roundTurn == 0 ? 4.0 : 2.0;
  Invoke("ExecuteNextTurnAutomatic", LastTimeTicked() + beats * Beat(), [this] { ExecuteNextTurnAutomatic(); });
}

void GameManager::ExecuteRoundLogic() {
  _roundLogicPending = false;
  // In Trix the round is not scored as a trick; every fourth lay only leads to the end test below.
  if (!IsTrix() && _playedCards.size() >= 4) {
    std::vector<CardData*> trick;
    for (std::size_t i = 0; i < 4; ++i) trick.push_back(_playedCards[i]->Data);
    // With the newest first, entry 3 of the four is the card that was led.
    CardData* lead = _playedCards[3]->Data;
    const std::vector<CardAction> actions = _cardLogic->DoRoundLogic(trick, lead);
    for (const CardAction& action : actions) {
      Debug::Log(std::to_string(action.LatcheIndex) + ", score = " + std::to_string(action.Score));
    }
    // The first action names the winner; when there are no actions, the trick goes to the seat
    // that led.
    int winner = actions.empty() ? lead->PlayerIndex : actions.front().LatcheIndex;
    // Offline the next turn start moves the turn on to the winner; online nothing does.
    _playerTurn = _isNetwork ? winner : winner - 1;
    AddScores(actions);
    if (_observer) _observer->OnTrickScored(actions);
    for (std::size_t i = 0; i < 4; ++i) AnimateCardToPlayer(&_playedCards[i]->GetObject(), winner);
    SFXManager::PlayClip(_scene.roundClip);
    if (_isNetwork) HighLightNetwork(-1, true);
  }
  if (_cardLogic->IsShouldEndGame()) {
    Debug::Log("GaurdEnd");
    // Online nothing else stops the seats from playing on: the table takes no more moves.
    _isContractOver = true;
    // Drops the next turn that the last card may have scheduled. EndGame has to be scheduled after
    // this call, or it would be cancelled as well.
    CancelInvoke();
    if (IsTrix()) {
      // Trix points are added only here, from the order in which the seats ran out of cards.
      AddScores(_cardLogic->CalculateTrixScore(_trixFinishedOrder));
    }
    Invoke("EndGame", 3.0, [this] { EndGame(); });
  }
}

void GameManager::AddScores(const std::vector<CardAction>& actions) {
  for (const CardAction& action : actions) Seat(action.LatcheIndex).AddScore(action.Score);
}

// Called after each play: a seat joins the list once none of its cards is available, so its
// position is its finishing place. The search keeps a seat from being listed twice.
void GameManager::AddsTrixPlayersWhoFinishesByOrder(int playerIndex) {
  if (!IsTrix()) return;
  for (TableCard* card : _scene.cards) {
    if (card->Data && card->Data->PlayerIndex == playerIndex && card->Data->IsAvailable) return;
  }
  if (std::find(_trixFinishedOrder.begin(), _trixFinishedOrder.end(), playerIndex) == _trixFinishedOrder.end()) {
    _trixFinishedOrder.push_back(playerIndex);
  }
}

} // namespace trix
