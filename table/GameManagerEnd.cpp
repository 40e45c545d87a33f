// End of a contract: winners, results table, the characters' reactions, the next table.
#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/media/Animator.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "match/NetworkInterfaces.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SceneNames.h"
#include "table/TableObserver.h"

namespace trix {

using engine::Debug;

// The flag makes repeated calls harmless, so the result is recorded and the next scene scheduled
// only once. Scores are collected in the order of _players.
void GameManager::EndGame() {
  if (_endGameRan) return;
  _endGameRan = true;
  const std::vector<Player*> winners = DetermineWinner();
  std::vector<std::int32_t> scores;
  for (const Player* player : _players) scores.push_back(player->Score);
  // Must come before ShowResults, which reads the scores back from GameOrder.
  GameOrder->AddMatchResult(scores, _cardLogic->KingdomType);
  if (_observer) _observer->OnContractEnded(_cardLogic->KingdomType, scores);
  ShowResults(winners);
  PlayWinningAnimations(winners);
  Invoke("LoadNextScene", 4.0, [this] { LoadNextScene(); });
}

std::vector<Player*> GameManager::DetermineWinner() const {
  if (_players.empty()) return {};
  // Starting from a real score instead of 0 lets a table of negative scores have a winner. Scores
  // of -100, -40, -40 and -75 give a mark of -40 and two winners, since ties share the win.
  int mark = _players.front()->Score;
  for (const Player* player : _players) mark = std::max(mark, player->Score);
  std::vector<Player*> winners;
  for (Player* player : _players) {
    if (player->Score == mark) winners.push_back(player);
  }
  return winners;
}

void GameManager::ShowResults(const std::vector<Player*>& /*winners*/) {
  DisplayLastResultsOnScreen();
  // One is subtracted because AnimateAimTargetToPlayer adds one again. Passing true there keeps
  // seat 1 from being replaced by seat 0.
  const int seat = Seat(2).Index - 1;
  StartSequence(AnimateAimTargetToPlayer(seat, 1.0f / 6.0f, true));
}

void GameManager::PlayWinningAnimations(const std::vector<Player*>& winners) {
  for (Player* player : _players) {
    // The player with index 0 gets no reaction. For the others the rigs are switched off before
    // the trigger starts the win or lose animation.
    if (player->Index == 0) continue;
    player->EnableCardBack(false);
    if (!player->Animator) continue;
    for (engine::Rig* rig : player->Animator->Rigs()) rig->SetWeight(0.0f);
    const bool won = std::find(winners.begin(), winners.end(), player) != winners.end();
    player->Animator->SetTrigger(won ? GameConstatnts::WinTrigger : GameConstatnts::LoseTrigger);
  }
}

void GameManager::DisplayLastResultsOnScreen() {
  if (!GameOrder) InitializeGameOrder();
  const std::vector<std::int32_t> results = GameOrder->GetMatchResult();
  for (std::size_t i = 0; i < _scene.roundTexts.size(); ++i) {
    // Labels beyond the available results show "0" instead of keeping their old text.
    if (_scene.roundTexts[i]) _scene.roundTexts[i]->SetText(i < results.size() ? std::to_string(results[i]) : "0");
  }
}

void GameManager::LoadNextScene() {
  // Maintain runs before the end test, so IsEnd judges the order as Maintain leaves it. On the
  // last contract the return prevents a reload, and the menu follows six seconds after the final
  // note.
  GameOrder->Maintain(_playersCount);
  if (GameOrder->IsEnd(_playersCount)) {
    ShowFinalNote();
    Invoke("LoadMenu", 6.0, [this] { LoadMenu(); });
    return;
  }
  // The table scene again, for the next contract; this table ends with it.
  const std::string scene = GetObject().GetScene().Name();
  GetScenes().LoadScene(scene);
}

// Offline the session pointer stays null, so only the observer is told.
void GameManager::ShowFinalNote() {
  Debug::LogError("Finally made it");
  // The game is over: its seat is nothing to come back to.
  if (auto* session = _isNetwork ? GetWorld().GetService<IMatchSession>() : nullptr) session->ForgetSeat();
  if (_observer) _observer->OnGameEnded();
}

void GameManager::LoadMenu() { GetScenes().LoadScene(kMenuScene); }

} // namespace trix
