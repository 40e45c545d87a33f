// The terminal game: cards read and written both ways, and a whole game played to the menu
// by typed lines, refused lines answered with the reason.
#include <cstdio>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "presentation/OfflineGame.h"
#include "presentation/TerminalSeat.h"
#include "rules/CardData.h"
#include "table/GameManager.h"
#include "table/TableCard.h"

namespace trix {
namespace {

TEST(TerminalSeatTest, CardsAreWrittenAndReadWithSymbolsOrLetters) {
  for (int n = 0; n < 52; ++n) {
    const CardData card = CardData::FromNumber(n);
    EXPECT_EQ(ParseCardText(CardText(card, true)), n) << CardText(card, true);
    EXPECT_EQ(ParseCardText(CardText(card, false)), n) << CardText(card, false);
  }
  struct Case {
    const char* text;
    std::optional<int> card;
  };
  const Case cases[] = {
      {"7\u2665", 13 + 5}, {" 7h ", 13 + 5},     {"10d", 26 + 8},         {"Q\u2660", 10},       {"qs", 10},
      {"AC", 39 + 12},     {"AT", 39 + 12},      {"1H", std::nullopt},    {"15H", std::nullopt}, {"H", std::nullopt},
      {"", std::nullopt},  {"7X", std::nullopt}, {"\u2665", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseCardText(c.text), c.card) << c.text;
}

// Types what a person would: first a wrong answer to each question, then a right one.
class ScriptedPerson final : public LineSource {
 public:
  explicit ScriptedPerson(engine::World& world) : _world(world) {}
  bool TryReadLine(std::string& line) override {
    GameManager* table = Table();
    if (!table) return false;
    if (table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy()) {
      line = _wrong ? "Kingdom of nowhere" : "t";
      if (!_wrong) {
        // "t" picks Trix when it is left; else the first contract left, by its number.
        const auto buttons = table->KingdomButtons();
        for (std::size_t i = buttons.size(); i-- > 0;) {
          if (!buttons[3]->GetObject().IsActiveInHierarchy() && buttons[i]->GetObject().IsActiveInHierarchy()) {
            line = std::to_string(i + 1);
          }
        }
      }
    } else if (table->DoublesDialog() && table->DoublesDialog()->IsActiveInHierarchy()) {
      line = _wrong ? "K\u2663" : "all";
    } else if (table->IsLocalTurn() && (!table->HighLightedCards() || !table->HighLightedCards()->empty())) {
      // By its number in the hand when any card goes.
      line = _wrong                      ? "nonsense"
             : table->HighLightedCards() ? CardText(*table->HighLightedCards()->front()->Data, true)
                                         : "1";
      ++cardsTyped;
    } else {
      return false;
    }
    _wrong = !_wrong;
    ++lines;
    return true;
  }
  bool AtEnd() const override { return false; }
  int lines = 0;
  int cardsTyped = 0;

 private:
  GameManager* Table() {
    engine::SceneObject* object = _world.GetScenes().FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
  }
  engine::World& _world;
  bool _wrong = true;
};

TEST(TerminalSeatTest, APersonTypingPlaysAWholeGameToTheMenu) {
  engine::Random::InitState(5);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  bool reached = false;
  int typed = 0;
  {
    engine::World world(std::make_unique<engine::ManualClock>());
    ScriptedPerson person(world);
    OfflineGame game(world, {.fast = true, .person = &person, .personOut = out});
    game.StartGame();
    reached = game.RunToMenu(4 * 3600.0);
    typed = person.cardsTyped;
  }
  engine::Debug::SetSink({});
  std::fclose(out);
  const std::string said(text, size);
  std::free(text);
  EXPECT_TRUE(reached) << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
  EXPECT_NE(said.find("That is not one of the contracts left"), std::string::npos);
  EXPECT_NE(said.find("You cannot double K\u2663."), std::string::npos);
  EXPECT_NE(said.find("Write a card like 7\u2665, or its number in your hand."), std::string::npos);
  EXPECT_NE(said.find("Your turn. Playable cards have a *:"), std::string::npos);
  // Every trick of a contract but Trix has a local card; a game has far more than 60 of them.
  EXPECT_GT(typed, 60);
}

} // namespace
} // namespace trix
