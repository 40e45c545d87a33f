// The terminal game: cards read and written both ways, and a whole game played to the menu
// by typed lines, refused lines answered with the reason.
#include <algorithm>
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

// Types what a person would: first a wrong answer to each question (a card it may not
// play when it holds one), then a right one, by name, number or Enter when one choice is left.
class ScriptedPerson final : public LineSource {
 public:
  explicit ScriptedPerson(engine::World& world) : _world(world) {}
  bool TryReadLine(std::string& line) override {
    GameManager* table = Table();
    if (!table) return false;
    if (!_askedForHelp) {
      _askedForHelp = true;
      line = "help";
      return true;
    }
    if (table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy()) {
      line = _wrong ? "Kingdom of nowhere" : ContractAnswer(*table);
    } else if (table->DoublesDialog() && table->DoublesDialog()->IsActiveInHierarchy()) {
      line = _wrong ? "K\u2663" : "all";
    } else if (table->IsLocalTurn() && (!table->HighLightedCards() || !table->HighLightedCards()->empty())) {
      line = _wrong ? WrongCard(*table) : RightCard(*table);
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
  int enters = 0;

 private:
  static bool Shown(const engine::Button* button) { return button->GetObject().IsActiveInHierarchy(); }
  std::string ContractAnswer(GameManager& table) {
    const auto buttons = table.KingdomButtons();
    int left = 0;
    for (const engine::Button* button : buttons) left += Shown(button) ? 1 : 0;
    if (left == 1) {
      ++enters;
      return "";
    }
    // Names as a person writes them, the plural too; else the number.
    if (Shown(buttons[4])) return "Diamonds";
    if (Shown(buttons[0])) return "king of hearts";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (Shown(buttons[i])) return std::to_string(i + 1);
    }
    return "";
  }
  std::string WrongCard(GameManager& table) {
    const auto& playable = table.HighLightedCards();
    if (playable) {
      for (TableCard* card : table.Cards()) {
        if (card->Data->PlayerIndex == 0 && card->Data->IsAvailable &&
            std::find(playable->begin(), playable->end(), card) == playable->end()) {
          return CardText(*card->Data, true);
        }
      }
    }
    return "nonsense";
  }
  std::string RightCard(GameManager& table) {
    const auto& playable = table.HighLightedCards();
    if (!playable) return "1"; // any card goes: by its number in the hand
    if (playable->size() == 1) {
      ++enters;
      return "";
    }
    return CardText(*playable->front()->Data, true);
  }
  GameManager* Table() {
    engine::SceneObject* object = _world.GetScenes().FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
  }
  engine::World& _world;
  bool _wrong = true;
  bool _askedForHelp = false;
};

TEST(TerminalSeatTest, APersonTypingPlaysAWholeGameToTheMenu) {
  engine::Random::InitState(5);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  bool reached = false;
  int typed = 0;
  int enters = 0;
  {
    engine::World world(std::make_unique<engine::ManualClock>());
    ScriptedPerson person(world);
    OfflineGame game(world, {.fast = true, .person = &person, .personOut = out});
    game.StartGame();
    reached = game.RunToMenu(4 * 3600.0);
    typed = person.cardsTyped;
    enters = person.enters;
  }
  engine::Debug::SetSink({});
  std::fclose(out);
  const std::string said(text, size);
  std::free(text);
  EXPECT_TRUE(reached) << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
  EXPECT_NE(said.find("That is not one of the contracts left"), std::string::npos);
  EXPECT_NE(said.find("You cannot double K\u2663."), std::string::npos);
  EXPECT_NE(said.find("Write a card like 7\u2665, or its number in your hand"), std::string::npos);
  EXPECT_NE(said.find("\"help\" shows this again."), std::string::npos);
  // A refused card says which rule refuses it.
  EXPECT_NE(said.find("cannot be played now: Follow "), std::string::npos);
  EXPECT_NE(said.find("cannot be played now: Lay a jack first"), std::string::npos);
  // What lies on the table before each card is asked for.
  EXPECT_NE(said.find("You lead this trick."), std::string::npos);
  EXPECT_NE(said.find("On the table: Computer "), std::string::npos);
  EXPECT_NE(said.find("The layout:\n  \u2660 "), std::string::npos);
  EXPECT_NE(said.find(": press Enter."), std::string::npos);
  EXPECT_GT(enters, 0);
  // Every turn marks its playable cards, a first lead (when any card goes) included.
  int turns = 0;
  for (std::size_t at = said.find("Your turn. Playable cards have a *:"); at != std::string::npos;
       at = said.find("Your turn. Playable cards have a *:", at + 1)) {
    ++turns;
    const std::string hand = said.substr(at + 35, said.find('\n', at) - at - 35);
    EXPECT_NE(hand.find('*'), std::string::npos) << hand;
  }
  EXPECT_GT(turns, 60);
  EXPECT_GT(typed, 60);
}

} // namespace
} // namespace trix
