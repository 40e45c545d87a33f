#pragma once
// The controller of the card table: one per table scene ("Main"), made anew for every
// contract. It deals, lets the contract be chosen and doubled, runs the seats' turns to
// the table's beat, scores every trick, and at the end of the contract records the
// scores and loads the next table (or the menu after the last contract).
//
// Timing: beat = 60 / bpm seconds; phase = time since the last beat, refreshed every frame.
// Every delayed call is named after its operation and owned by this component, so
// CancelInvoke() cancels everything pending at the table at once.

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Sequence.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Ease.h"
#include "engine/scene/Component.h"
#include "match/NetworkInterfaces.h"
#include "rules/CardData.h"
#include "rules/CardManager.h"
#include "rules/ComputerPlayer.h"
#include "rules/GameOrder.h"
#include "rules/HeuristicPlayer.h"
#include "rules/SeatView.h"
#include "rules/TrixLogic.h"
#include "table/SceneNames.h"

namespace engine {
class Animator;
class Button;
class Camera;
class Label;
class Localization;
class SceneObject;
} // namespace engine

namespace trix {

class Player;
class TableCard;
class TableObserver;

// The table scene's objects, handed to the controller by the scene builder.
struct TableSceneReferences {
  std::string backScene = kAvatarScene;
  engine::SceneObject* thrownCardsParent = nullptr;
  std::vector<TableCard*> cards;                // 52, seat blocks of 13
  std::vector<std::unique_ptr<Player>> players; // 4, list position = seat
  engine::SceneObject* kingdomsParent = nullptr;
  engine::Button* kingdomKingHearts = nullptr;
  engine::Button* kingdomQueens = nullptr;
  engine::Button* kingdomLatches = nullptr;
  engine::Button* kingdomDiamond = nullptr;
  engine::Button* kingdomsTrix = nullptr;
  engine::Label* kingdomText = nullptr;
  engine::SceneObject* doublesParent = nullptr;
  engine::Button* kingHeartsDouble = nullptr;
  std::array<engine::Button*, 4> queensDoubles{}; // suit order
  engine::Button* submitDoubles = nullptr;
  engine::Button* cancelDoubles = nullptr;
  engine::SceneObject* faderCanvas = nullptr;
  engine::AudioClip tableClip;
  engine::AudioClip roundClip;
  engine::AudioClip passClip;
  engine::SceneObject* headAimTarget = nullptr;
  engine::Ease aimEase = engine::Ease::InOutSine;
  float bpm = 91.0f;
  std::array<engine::SceneObject*, 4> trixCardsOnGround{}; // list position = suit
  std::vector<engine::Label*> roundTexts;
  std::array<engine::Label*, 4> resultHeaders{}; // the results' column titles, by seat
  engine::Camera* camera = nullptr;
  engine::Animator* cameraAnimation = nullptr;       // the opening camera move
  engine::SceneObject* localSeatTopObject = nullptr; // holds seat 0's name label
  std::vector<std::string> sprites;                  // card faces by CardNumber
};

class GameManager final : public engine::Component, public INetworkResponse {
 public:
  GameManager();
  ~GameManager() override;

  // The order of contracts and the results of the current game; outlives the tables.
  static inline std::unique_ptr<trix::GameOrder> GameOrder;
  // A new game: a fresh game order and no contract chosen.
  static void InitializeGameOrder();

  static constexpr const char* kTag = "GameManager";
  static constexpr int kCardsPerSeat = 13;

  void SetSceneReferences(TableSceneReferences references);
  // Not owned; may be null.
  void SetObserver(TableObserver* observer) { _observer = observer; }
  // Who decides for a computer seat (and for the computer standing in at seat 0); null
  // gives the built-in heuristic. Not owned.
  void SetSeatPlayer(int seat, ComputerPlayer* player);
  ComputerPlayer& SeatPlayer(int seat);
  // What seat sees now: its own cards and the table's public record only.
  SeatView ViewOf(int seat) const;

  // Turn loop.
  bool CardSelectedWithIndex(int playerIndex, int cardIndex, bool isFromOtherPlayer, bool isPass);
  void ExecuteNextTurnAutomatic();
  void CallNextAutomaticTurnOnBeat();
  void HandleRoundTurn();
  void ExecuteRoundLogic();
  void IncrementTurn();
  TableCard* GetCard(int playerIndex, int cardIndex) const;
  void AssignCardsDataAndUI();
  void AddsTrixPlayersWhoFinishesByOrder(int playerIndex);
  engine::Sequence WaitUntilGameStarts();
  void StartGame();
  void OnBackPressed();
  // What the back key does at the table; unset, it leaves at once (OnBackPressed).
  void SetBackKeyHandler(std::function<void()> handler) { _backKeyHandler = std::move(handler); }

  // Contract choice and doubling.
  void ShowKingdomsUI();
  void SetKingDomType(int kingdomIndex);
  void SetDoubles(int playerIndex, const std::vector<CardData*>& cards);
  void ShowDoubles(const std::vector<CardType>& queenTypes, bool isKingHearts);
  void DimButton(engine::Button* btn);
  void SubmitDoubles();
  void CancelDoubles();

  // End of contract.
  void EndGame();
  std::vector<Player*> DetermineWinner() const;
  void ShowResults(const std::vector<Player*>& winners);
  void PlayWinningAnimations(const std::vector<Player*>& winners);
  void DisplayLastResultsOnScreen();
  void LoadNextScene();
  void ShowFinalNote();
  void LoadMenu();

  // Online: the game server seats, seeds and relays; every seat number here is the
  // server's. The table talks to the match protocol only through _networkSender.
  void CallGameServer();
  void SetNetworkHandler(INetworkRequest* handler) { _networkSender = handler; }
  INetworkRequest* NetworkSender() const { return _networkSender; }
  void OnPlayerRegistered(const MatchPlayer& currentPlayer) override;
  void OnMatchReady(const GameMatch& match) override;
  void OnCardChoosen(int playerIndex, int choosenCard, bool isPass) override;
  void OnSyncedKingdoms(int playerIndex, int KingdomIndex) override;
  void OnSyncedDoubles(int playerIndex, const std::vector<CardData>& doubles) override;
  void OnRejoined(const MatchPlayer& CurrentPlayer, bool isApproved, const GameMatch& match) override;
  void OnSeatAway(int playerIndex, bool isAway) override;
  void OnRequestsGone(const INetworkRequest* requests) override {
    if (_networkSender == requests) _networkSender = nullptr;
  }
  // Takes the seat back where the game is: the game order as the server scored it, the
  // deal, the contract, the doubles and every move so far, replayed without animations.
  void Rejoin(const PendingRejoin& rejoin);
  // The seat's player has left and the computer on the game server plays it.
  bool IsSeatAway(int seat) const { return _away.at(static_cast<std::size_t>(seat)); }
  // The table is replaying a rejoined game: no sends, no animations.
  bool IsReplaying() const { return _replaying; }
  int ConvertToNetworkedIndex(int mPlayerIndex) const;
  // Online only; offline the turn loop highlights and passes for the local seat itself.
  void HighLightNetwork(int cardIndex, bool isFromOtherPlayer);
  bool PassIfTrixAndNetwork(bool isFromOtherPlayer, bool isValidPlayerIndex);
  void SendCardIndexOverNetwork(int cardIndex, bool isFromOtherPlayer);
  void SyncKingdomType(KingdomType kingdom);
  void SyncDoubles(const std::vector<CardData*>& doubles);
  void OrderUI();
  void BindPlayerData(const MatchPlayer& player);
  // Players of the same name after the first get " (2)", " (3)" ...
  static void DistinguishNames(GameMatch& match);
  Player& GetPlayerUI(const MatchPlayer& player) const;
  const GameMatch& Match() const { return _match; }
  const MatchPlayer& CurrentPlayer() const { return _currentPlayer; }
  bool IsMatchReady() const { return _isMatchReady; }

  // Presentation effects; the turn loop never waits for them.
  void highLightedCards(const std::optional<std::vector<TableCard*>>& highLightedCardsData);
  engine::Sequence AnimateCardToGround(engine::SceneObject* card, int index, float delay);
  void ExecuteVIP(TableCard* card);
  void AnimateCardToPlayer(engine::SceneObject* card, int index);
  engine::Sequence DisableCard(engine::SceneObject* card, float time);
  engine::Sequence AnimateAimTargetToPlayer(int playerIndex, float delay, bool isShowResults);
  void FadeCards();
  void EnableObjects(const std::vector<engine::SceneObject*>& objects, bool enabled);
  void EnableDummyCardBacks(bool enabled);
  void EnableAnimationRig(bool enabled);
  void DisableOnClickScriptForCard(TableCard* card);
  void PlayTableClip();

  // What the table shows and who is to play, for the seats' input and for reports.
  float Beat() const { return 60.0f / _scene.bpm; }
  float Phase() const { return LastTimeTicked(); }
  int PlayerTurn() const { return _playerTurn; }
  int RoundTurn() const { return _roundTurn; }
  bool IsInputLocked() const { return _isInputLocked; }
  // The seat this device plays: 0 offline, the server's seat for it online.
  int LocalSeat() const { return _isNetwork ? _currentPlayer.PlayerIndex : 0; }
  // The seat shown at a place of the table (0 the local one, then right, top, left): online
  // the places turn with the local seat, as the match's players were ordered for this device.
  int SeatAt(int place) const { return _isNetwork ? (LocalSeat() + place) % kMatchSeats : place; }
  // The local seat may play now: its turn, input open (online: the deal under way), and the
  // turn loop running.
  bool IsLocalTurn() const {
    // Online, a move needs the connection to send it on (none while a rejoin replaces it).
    if (_isNetwork)
      return _networkSender && _isMatchReady && !_isContractOver && _playerTurn == LocalSeat() && !TrickAwaitsScore();
    return _playerTurn == 0 && !_isInputLocked && !_awaitingFirstTurn;
  }
  bool IsGameStarted() const { return _isGameStarted; }
  // The contract is over and its results are shown.
  bool HasEnded() const { return _endGameRan; }
  bool IsNetwork() const { return _isNetwork; }
  TrixLogic* CardLogic() const { return _cardLogic.get(); }
  CardManager& Deck() const { return *_cardManager; }
  int DealSeed() const { return _dealSeed; }
  const std::vector<TableCard*>& Cards() const { return _scene.cards; }
  const std::vector<TableCard*>& PlayedCards() const { return _playedCards; }
  const std::optional<std::vector<TableCard*>>& HighLightedCards() const { return _highLightedCards; }
  const std::vector<Player*>& Players() const { return _players; }
  const std::vector<int>& TrixFinishedOrder() const { return _trixFinishedOrder; }
  engine::SceneObject* KingdomsPanel() const { return _scene.kingdomsParent; }
  engine::SceneObject* DoublesDialog() const { return _scene.doublesParent; }
  std::array<engine::Button*, 5> KingdomButtons() const;
  engine::Button* KingHeartsDoubleButton() const { return _scene.kingHeartsDouble; }
  const std::array<engine::Button*, 4>& QueenDoubleButtons() const { return _scene.queensDoubles; }
  engine::Button* SubmitDoublesButton() const { return _scene.submitDoubles; }
  engine::Button* CancelDoublesButton() const { return _scene.cancelDoubles; }
  engine::Label* KingdomText() const { return _scene.kingdomText; }
  const std::vector<engine::Label*>& RoundTexts() const { return _scene.roundTexts; }
  const std::array<engine::Label*, 4>& ResultHeaders() const { return _scene.resultHeaders; }
  engine::Camera* TableCamera() const { return _scene.camera; }
  engine::SceneObject* HeadAimTarget() const { return _scene.headAimTarget; }
  const std::array<engine::SceneObject*, 4>& TrixRows() const { return _scene.trixCardsOnGround; }

  // The seat object at a seat number (0..3; anything else is a broken invariant).
  Player& Seat(int seat) const;

  // The cards a seat holds (played ones included), as the rules take them.
  std::vector<CardData*> SeatCards(int playerIndex) const;
  // The ground cards of the turn: the trick in progress, or in Trix the whole layout.
  std::vector<CardData*> GroundCards() const;
  // The lead card of the trick in progress, null when none.
  CardData* LeadCard() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  engine::Sequence TableStart();
  void StartNetworkTable();
  bool NetworkPlay(int& playerIndex, int cardIndex, bool isFromOtherPlayer, bool isPass);
  // A trick waiting to be scored is scored now, before a remote move that follows it.
  void FlushRoundLogic();
  // A completed trick (not a Trix lay, which scores nothing) is waiting for its score.
  bool TrickAwaitsScore() const { return _roundLogicPending && !IsTrix(); }
  // Marks a seat's doubles; online from its next move on (see there).
  std::vector<const CardData*> DoubleAtNextMove(int seat, const std::vector<CardData*>& doubles);
  void ApplyPendingDoubles(int seat);
  void DisconnectGameServer();
  void ApplyKingdom(int chooser, KingdomType kingdom);
  void ReplayDoubles(int seat, int mask);
  // After a rejoin: what the local seat must do now (choose, double, play or pass).
  void TakeUpLocalTurn(const MatchHistoryMessage& history);
  GameMatch RotatedForMe(const GameMatch& match) const;
  void PlayPass(int seat);
  void AddScores(const std::vector<CardAction>& actions);
  std::vector<TableCard*> TableCardsOf(const std::vector<CardData*>& data) const;
  void SetKingdomText(KingdomType kingdom);
  const engine::Localization& Texts() const;
  bool IsTrix() const;

  // The scene's objects, held as the scene builder handed them. _players is the seat list
  // the table works on (re-sorted online); _scene.players owns the seats.
  TableSceneReferences _scene;
  std::vector<Player*> _players;
  std::vector<TableCard*> _playedCards; // most recent first
  std::unique_ptr<CardManager> _cardManager;

  bool _isInputLocked = false;
  std::unique_ptr<TrixLogic> _cardLogic;
  int _playerTurn = 0;
  int _roundTurn = 0;
  static constexpr int _playersCount = 4;
  bool _isNetwork = false;
  // The time and beat of the last frame: the phase is only worked out when asked for.
  double _tickTime = 0.0;
  float _tickBeat = 1.0f;
  float LastTimeTicked() const { return static_cast<float>(std::fmod(_tickTime, static_cast<double>(_tickBeat))); }
  std::optional<std::vector<TableCard*>> _highLightedCards;
  bool _isGameStarted = false;
  std::vector<int> _trixFinishedOrder;

  // From the deal until the first turn when a computer seat leads: no seat's turn yet,
  // though _playerTurn still reads 0.
  bool _awaitingFirstTurn = false;
  int _dealSeed = -1;
  bool _roundLogicPending = false;
  bool _isContractOver = false;
  // Network state.
  INetworkRequest* _networkSender = nullptr;
  GameMatch _match;
  MatchPlayer _currentPlayer;
  bool _isSyncKingdom = false;
  bool _isSyncDoubles = false;
  bool _isMatchReady = false;
  bool _isRegistered = false;
  std::array<std::vector<CardData*>, 4> _pendingDoubles;
  bool _endGameRan = false;
  TableObserver* _observer = nullptr;
  std::function<void()> _backKeyHandler;
  HeuristicPlayer _heuristic;
  std::array<ComputerPlayer*, 4> _seatPlayers{};
  std::vector<SeatEvent> _events; // plays and passes, oldest first
  bool _replaying = false;
  std::array<bool, 4> _away{};
};

} // namespace trix
