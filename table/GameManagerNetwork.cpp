// The networked table: the same controller with every seat a person on another device.
// Each device deals from the server's seed, keeps the whole table itself, sends its own
// player's decisions and applies the others' as they arrive. Turns move only when a move
// is made here or arrives; there is no automatic turn online.
#include <algorithm>
#include <numeric>

#include "engine/core/AvatarPreferences.h"
#include "engine/core/Debug.h"
#include "engine/media/Animator.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "match/NetworkInterfaces.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/TableCard.h"
#include "table/TableObserver.h"

namespace trix {

using engine::Debug;

namespace {

int NextSeat(int seat) { return seat >= kMatchSeats - 1 ? 0 : seat + 1; }

} // namespace

void GameManager::StartNetworkTable() {
  if (_scene.cameraAnimation) _scene.cameraAnimation->SetEnabled(false);
  // No opening camera move online: the table waits for its match instead.
  _isGameStarted = true;
  const engine::Preferences& preferences = GetWorld().GetPreferences();
  Player& local = *_scene.players.front();
  local.SetName(engine::avatar::Name(preferences));
  local.SetImage(std::to_string(engine::avatar::Index(preferences)));
  EnableDummyCardBacks(false);
}

void GameManager::CallGameServer() {
  if (_networkSender) {
    _networkSender->RegisterPlayer(GameConstatnts::AvatarDebugName, std::to_string(GameConstatnts::AvatarDebugIndex),
                                   GameOrder->PreviousIndex);
  }
  Debug::LogError("CallGameServer called"); // intended: this line is logged at error level
}

void GameManager::OnPlayerRegistered(const MatchPlayer& currentPlayer) {
  _currentPlayer = currentPlayer;
  _isRegistered = true;
  GameOrder->PreviousIndex = currentPlayer.PlayerIndex;
}

void GameManager::OnMatchReady(const GameMatch& match) {
  // A match of another round, one that arrives twice, or one for a table the server gave
  // no seat (a watcher of the room) must not deal over this table.
  if (!_isRegistered || _isMatchReady || match.Players.size() != static_cast<std::size_t>(kMatchSeats)) {
    Debug::LogError("OnMatchReady: ignored");
    return;
  }
  const int mine = LocalSeat();
  _match = RotatedForMe(match);
  _isMatchReady = true;

  _dealSeed = static_cast<std::uint16_t>(_match.RandomSeed);
  _cardManager->Initialize(_match.RandomSeed);
  OrderUI();
  AssignCardsDataAndUI();
  DistinguishNames(_match);
  for (const MatchPlayer& player : _match.Players) BindPlayerData(player);
  if (_observer) _observer->OnDeal(_dealSeed);
  Invoke("FadeCards", 0.1, [this] { FadeCards(); });

  int first = _cardLogic->GetFirstPlayerIndex();
  if (GameOrder->IsFirstGame()) {
    GameOrder->Initialize(first);
  } else {
    first = GameOrder->CurrentPlayer(_playersCount);
  }
  _playerTurn = first;
  highLightedCards(std::nullopt);
  std::vector<TableCard*> chooserCards;
  for (int i = 0; i < kCardsPerSeat; ++i) chooserCards.push_back(GetCard(first, i));
  highLightedCards(chooserCards);
  EnableDummyCardBacks(true);
  if (_playerTurn == mine && !_replaying) ShowKingdomsUI();
}

GameMatch GameManager::RotatedForMe(const GameMatch& match) const {
  // Position i holds the player of server seat (my seat + i) mod 4.
  GameMatch rotated = match;
  if (match.Players.size() != static_cast<std::size_t>(kMatchSeats)) return rotated;
  for (int i = 0; i < kMatchSeats; ++i) {
    const int seat = (LocalSeat() + i) % kMatchSeats;
    rotated.Players[static_cast<std::size_t>(i)] = match.Players[static_cast<std::size_t>(seat)];
    rotated.Players[static_cast<std::size_t>(i)].PlayerIndex = seat;
  }
  return rotated;
}

void GameManager::OrderUI() {
  for (const MatchPlayer& player : _match.Players) Debug::Log(std::to_string(player.PlayerIndex));
  auto serverSeat = [this](std::size_t position) {
    return _match.Players[position % static_cast<std::size_t>(kMatchSeats)].PlayerIndex;
  };
  std::vector<std::size_t> order(_players.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return serverSeat(a) < serverSeat(b); });
  std::vector<Player*> players;
  for (std::size_t i : order) players.push_back(_players[i]);
  _players = std::move(players);

  std::vector<std::size_t> cardOrder(_scene.cards.size());
  std::iota(cardOrder.begin(), cardOrder.end(), 0);
  const auto perSeat = static_cast<std::size_t>(kCardsPerSeat);
  std::stable_sort(cardOrder.begin(), cardOrder.end(),
                   [&](std::size_t a, std::size_t b) { return serverSeat(a / perSeat) < serverSeat(b / perSeat); });
  std::vector<TableCard*> cards;
  for (std::size_t i : cardOrder) cards.push_back(_scene.cards[i]);
  _scene.cards = std::move(cards);
}

Player& GameManager::GetPlayerUI(const MatchPlayer& player) const { return Seat(player.PlayerIndex); }

void GameManager::DistinguishNames(GameMatch& match) {
  // Guests may all have chosen the same avatar name: the later ones get a number, so a
  // person can tell the seats apart. Counted in server seat order, so that every device
  // numbers them alike.
  std::vector<MatchPlayer*> bySeat;
  for (MatchPlayer& player : match.Players) bySeat.push_back(&player);
  std::stable_sort(bySeat.begin(), bySeat.end(),
                   [](const MatchPlayer* a, const MatchPlayer* b) { return a->PlayerIndex < b->PlayerIndex; });
  std::vector<std::string> names;
  for (const MatchPlayer* player : bySeat) names.push_back(player->Name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto copies = std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names[i]);
    if (copies > 1) bySeat[i]->Name = names[i] + " (" + std::to_string(copies) + ")";
  }
}

void GameManager::BindPlayerData(const MatchPlayer& player) {
  Player& seat = GetPlayerUI(player);
  seat.SetName(player.Name);
  seat.SetImage(player.Image);
  // The results name the people, not the seats the scene was built with.
  if (player.PlayerIndex >= 0 && player.PlayerIndex < kMatchSeats) {
    if (engine::Label* header = _scene.resultHeaders[static_cast<std::size_t>(player.PlayerIndex)]) {
      header->SetText(player.Name);
    }
  }
}

int GameManager::ConvertToNetworkedIndex(int mPlayerIndex) const {
  TRIX_ASSERT(mPlayerIndex >= 0 && mPlayerIndex < kMatchSeats);
  if (_match.Players.size() != static_cast<std::size_t>(kMatchSeats)) return mPlayerIndex;
  return _match.Players[static_cast<std::size_t>(mPlayerIndex)].PlayerIndex;
}

void GameManager::OnCardChoosen(int playerIndex, int choosenCard, bool isPass) {
  CardSelectedWithIndex(playerIndex, choosenCard, true, isPass);
}

void GameManager::FlushRoundLogic() {
  if (!_roundLogicPending) return;
  CancelInvoke("ExecuteRoundLogic");
  ExecuteRoundLogic();
}

bool GameManager::NetworkPlay(int& playerIndex, int cardIndex, bool isFromOtherPlayer, bool isPass) {
  if (!_isMatchReady || _isContractOver) return false;
  if (isFromOtherPlayer) {
    // The sender's table has scored the last trick already; so must this one, first.
    FlushRoundLogic();
    IncrementTurn();
  }
  Debug::Log(std::string("ispass = ") + (isPass ? "True" : "False"));
  // What the seats' players know of the contract: another seat passed.
  if (isFromOtherPlayer && isPass) _events.push_back({playerIndex, std::nullopt});
  HighLightNetwork(cardIndex, isFromOtherPlayer);
  PassIfTrixAndNetwork(isFromOtherPlayer, _playerTurn == LocalSeat());
  if (isFromOtherPlayer && isPass && _playerTurn != LocalSeat()) {
    Debug::Log("Gaurd pass and invalid turn");
    return false;
  }
  if (!isFromOtherPlayer) {
    // A tap on the local hand, whose cards carry scene seat 0.
    if (TrickAwaitsScore() || ConvertToNetworkedIndex(playerIndex) != _playerTurn) {
      Debug::Log("IsNetworkGameAndLocalPlayerInvalidTurn");
      return false;
    }
    playerIndex = LocalSeat();
  }
  return true;
}

void GameManager::HighLightNetwork(int cardIndex, bool isFromOtherPlayer) {
  if (!isFromOtherPlayer) return;
  const int mine = LocalSeat();
  const std::vector<CardData*> myCards = SeatCards(mine);
  Debug::Log("_playerTurn = " + std::to_string(_playerTurn));
  if (_playerTurn == mine && (_roundTurn != 3 || IsTrix())) {
    // The trick so far, most recent first, and the card now being played by the seat before mine.
    std::vector<CardData*> trick = GroundCards();
    if (cardIndex >= 0) {
      if (TableCard* playing = GetCard((mine + kMatchSeats - 1) % kMatchSeats, cardIndex); playing && playing->Data) {
        trick.insert(trick.begin(), playing->Data);
      }
    }
    CardData* lead = trick.empty() ? nullptr : trick.back();
    _highLightedCards = TableCardsOf(_cardLogic->GetHighLightedCards(trick, myCards, lead));
  } else {
    _highLightedCards.reset();
  }
  highLightedCards(_highLightedCards);
}

bool GameManager::PassIfTrixAndNetwork(bool isFromOtherPlayer, bool isValidPlayerIndex) {
  // A replayed game carries this seat's own passes.
  if (!isFromOtherPlayer || !IsTrix() || _replaying) return false;
  if (_highLightedCards && !_highLightedCards->empty()) return false;
  Debug::Log("PassIfTrixAndNetwork");
  SFXManager::PlayClip(_scene.passClip);
  if (!isValidPlayerIndex) return true;
  Debug::Log("isValidPlayerIndexTrue");
  const int mine = LocalSeat();
  _events.push_back({mine, std::nullopt});
  if (_observer) _observer->OnPass(mine);
  _playerTurn = NextSeat(_playerTurn);
  if (_networkSender) _networkSender->ChooseACard(mine, kPassCard, true);
  return true;
}

void GameManager::SendCardIndexOverNetwork(int cardIndex, bool isFromOtherPlayer) {
  if (isFromOtherPlayer || !_networkSender) return;
  _networkSender->ChooseACard(LocalSeat(), cardIndex, false);
}

void GameManager::SyncKingdomType(KingdomType kingdom) {
  if (_isSyncKingdom) return;
  _isSyncKingdom = true;
  if (_networkSender) _networkSender->SyncKingdoms(LocalSeat(), static_cast<int>(kingdom));
}

void GameManager::SyncDoubles(const std::vector<CardData*>& doubles) {
  if (_isSyncDoubles) return;
  _isSyncDoubles = true;
  std::vector<CardData> copies;
  for (const CardData* card : doubles) {
    if (card) copies.push_back(*card);
  }
  if (_networkSender) _networkSender->SyncDoubles(LocalSeat(), copies);
}

void GameManager::OnSyncedKingdoms(int playerIndex, int KingdomIndex) {
  if (!_isMatchReady || playerIndex == LocalSeat()) return;
  ApplyKingdom(GameOrder->CurrentPlayer(_playersCount), static_cast<KingdomType>(KingdomIndex));
  // This device's own seat may double now; the others' doubles arrive from their devices.
  SetDoubles(LocalSeat(), SeatCards(LocalSeat()));
}

void GameManager::ApplyKingdom(int chooser, KingdomType kingdom) {
  _cardLogic->KingdomType = kingdom;
  GameOrder->AddKingdomToGameOrder(kingdom, _playersCount);
  Debug::Log("OnSyncedKingdoms: " + ToString(kingdom));
  if (_observer) _observer->OnContractChosen(chooser, kingdom);
  Seat(chooser).AssignKingdom(Texts());
  SetKingdomText(kingdom);
}

void GameManager::OnSyncedDoubles(int playerIndex, const std::vector<CardData>& doubles) {
  if (!_isMatchReady || playerIndex == LocalSeat()) return;
  // The deck's own cards are doubled, so that every table scores the same tricks: only
  // cards this seat holds, and only those it may double.
  std::vector<CardData*> held;
  for (const CardData& copy : doubles) {
    CardData* card = _cardManager->GetCard(copy.CardType, copy.CardPrintedNumber);
    if (card && card->PlayerIndex == playerIndex) held.push_back(card);
  }
  if (!held.empty()) SetDoubles(playerIndex, held);
}

void GameManager::OnRejoined(const MatchPlayer& CurrentPlayer, bool isApproved, const GameMatch& match) {
  if (!isApproved) return;
  _currentPlayer = CurrentPlayer;
  // Held as the match ready left it, so scene positions keep their server seats.
  _match = RotatedForMe(match);
}

void GameManager::DisconnectGameServer() {
  if (auto* session = GetWorld().GetService<IMatchSession>()) session->LeaveGameServer();
}

} // namespace trix
