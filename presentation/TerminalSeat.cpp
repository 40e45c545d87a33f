#include "presentation/TerminalSeat.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "rules/KingdomType.h"
#include "table/GameManager.h"
#include "table/TableCard.h"

namespace trix {
namespace {

constexpr std::array<const char*, 4> kSuitGlyph{"\u2660", "\u2665", "\u2666", "\u2663"};
constexpr std::array<char, 4> kSuitLetter{'S', 'H', 'D', 'C'};

std::string RankText(int printed) {
  switch (printed) {
    case 11:
      return "J";
    case 12:
      return "Q";
    case 13:
      return "K";
    case 14:
      return "A";
    default:
      return std::to_string(printed);
  }
}

std::string Trimmed(const std::string& text) {
  std::size_t a = 0;
  std::size_t b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string KingdomName(KingdomType kingdom) {
  std::string name = ToString(kingdom);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

bool Visible(const engine::Button* button) { return button && button->GetObject().IsActiveInHierarchy(); }

} // namespace

std::string CardText(const CardData& card, bool unicode) {
  const auto suit = static_cast<std::size_t>(card.CardType);
  std::string text = RankText(card.CardPrintedNumber);
  if (unicode)
    text += kSuitGlyph[suit];
  else
    text += kSuitLetter[suit];
  return text;
}

std::optional<int> ParseCardText(std::string text) {
  text = Trimmed(text);
  int suit = -1;
  for (std::size_t s = 0; s < kSuitGlyph.size() && suit < 0; ++s) {
    const std::string glyph = kSuitGlyph[s];
    if (text.size() > glyph.size() && text.ends_with(glyph)) {
      suit = static_cast<int>(s);
      text.resize(text.size() - glyph.size());
    }
  }
  if (suit < 0 && text.size() >= 2) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    for (std::size_t s = 0; s < kSuitLetter.size(); ++s) {
      if (kSuitLetter[s] == letter) suit = static_cast<int>(s);
    }
    if (letter == 'T') suit = 3;
    if (suit >= 0) text.pop_back();
  }
  if (suit < 0) return std::nullopt;
  text = Lower(Trimmed(text));
  int printed = 0;
  if (text == "j")
    printed = 11;
  else if (text == "q")
    printed = 12;
  else if (text == "k")
    printed = 13;
  else if (text == "a")
    printed = 14;
  else if (!text.empty() && text.size() <= 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    printed = std::stoi(text);
  if (printed < 2 || printed > 14) return std::nullopt;
  return 13 * suit + printed - 2;
}

void TerminalSeat::OnStart() {
  if (engine::SceneObject* table = GetScenes().FindWithTag(GameManager::kTag)) {
    _table = table->GetComponent<GameManager>();
  }
}

TerminalSeat::Ask TerminalSeat::WhatIsAsked() const {
  if (!_table) return Ask::Nothing;
  if (_table->KingdomsPanel() && _table->KingdomsPanel()->IsActiveInHierarchy()) return Ask::Contract;
  if (_table->DoublesDialog() && _table->DoublesDialog()->IsActiveInHierarchy()) return Ask::Doubles;
  // No list of playable cards at the seat's turn means every card may be played; an empty
  // one means none can, and the table passes for the seat.
  const auto& playable = _table->HighLightedCards();
  if (_table->IsLocalTurn() && _table->IsGameStarted() && _table->CardLogic() &&
      _table->CardLogic()->KingdomType != KingdomType::None && (!playable || !playable->empty())) {
    return Ask::Card;
  }
  return Ask::Nothing;
}

std::string TerminalSeat::HandText() const {
  std::string text;
  const auto& playable = _table->HighLightedCards();
  int place = 0;
  for (const CardData* card : _table->SeatCards(0)) {
    if (!card || !card->IsAvailable) continue;
    ++place;
    const TableCard* tableCard = _table->GetCard(0, card->CardIndex);
    const bool allowed = playable && std::find(playable->begin(), playable->end(), tableCard) != playable->end();
    text += "  ";
    text += std::to_string(place);
    text += ") ";
    text += CardText(*card, _unicode);
    if (allowed && _asked == Ask::Card) text += "*";
  }
  return text;
}

void TerminalSeat::Prompt(Ask ask) {
  _asked = ask;
  switch (ask) {
    case Ask::Contract: {
      std::fprintf(_out, "\nYour hand:%s\nChoose the contract:", HandText().c_str());
      const auto buttons = _table->KingdomButtons();
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (Visible(buttons[i])) std::fprintf(_out, "  %zu) %s", i + 1, KingdomName(AllKingdoms[i]).c_str());
      }
      std::fprintf(_out, "\n> ");
      break;
    }
    case Ask::Doubles: {
      std::fprintf(_out, "\nYour hand:%s\nDouble which of your penalty cards?", HandText().c_str());
      if (Visible(_table->KingHeartsDoubleButton())) {
        std::fprintf(_out, " %s", CardText(CardData::FromNumber(13 + 11), _unicode).c_str());
      }
      for (std::size_t q = 0; q < 4; ++q) {
        if (Visible(_table->QueenDoubleButtons()[q])) {
          std::fprintf(_out, " %s", CardText(CardData::FromNumber(static_cast<int>(13 * q + 10)), _unicode).c_str());
        }
      }
      std::fprintf(_out, "  (list them, \"all\" or \"none\")\n> ");
      break;
    }
    case Ask::Card:
      _askedAt = static_cast<int>(_table->PlayedCards().size());
      std::fprintf(_out, "\nYour turn. Playable cards have a *:%s\nPlay a card (e.g. %s, or its number):\n> ",
                   HandText().c_str(), _unicode ? "7\u2665" : "7H");
      break;
    case Ask::Nothing:
      break;
  }
  std::fflush(_out);
}

void TerminalSeat::OnFrame() {
  if (!_table || !_lines) return;
  if (_lines->AtEnd()) {
    std::fprintf(_out, "\nEnd of input: the game stops here.\n");
    GetLoop().Quit(0);
    return;
  }
  const Ask ask = WhatIsAsked();
  if (ask == Ask::Nothing) {
    _asked = Ask::Nothing;
    return;
  }
  const bool newTurn = ask == Ask::Card && static_cast<int>(_table->PlayedCards().size()) != _askedAt;
  if (ask != _asked || newTurn) Prompt(ask);
  std::string line;
  if (!_lines->TryReadLine(line)) return;
  Answer(ask, Trimmed(line));
}

void TerminalSeat::Answer(Ask ask, const std::string& line) {
  bool done = false;
  switch (ask) {
    case Ask::Contract:
      done = AnswerContract(line);
      break;
    case Ask::Doubles:
      done = AnswerDoubles(line);
      break;
    case Ask::Card:
      done = AnswerCard(line);
      break;
    case Ask::Nothing:
      return;
  }
  if (!done) {
    std::fprintf(_out, "> ");
    std::fflush(_out);
  }
}

bool TerminalSeat::AnswerContract(const std::string& line) {
  const auto buttons = _table->KingdomButtons();
  const std::string wanted = Lower(line);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!Visible(buttons[i])) continue;
    const std::string name = Lower(KingdomName(AllKingdoms[i]));
    if (wanted == std::to_string(i + 1) || (!wanted.empty() && name.starts_with(wanted))) {
      buttons[i]->Click();
      return true;
    }
  }
  std::fprintf(_out, "That is not one of the contracts left; type its number or name.\n");
  return false;
}

bool TerminalSeat::AnswerDoubles(const std::string& line) {
  const std::string wanted = Lower(line);
  std::vector<int> cards;
  if (wanted == "all") {
    if (Visible(_table->KingHeartsDoubleButton())) cards.push_back(13 + 11);
    for (int q = 0; q < 4; ++q) {
      if (Visible(_table->QueenDoubleButtons()[static_cast<std::size_t>(q)])) cards.push_back(13 * q + 10);
    }
  } else if (wanted != "none" && !wanted.empty()) {
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t end = line.find_first_of(" ,", start);
      if (end == std::string::npos) end = line.size();
      if (end > start) {
        const std::optional<int> card = ParseCardText(line.substr(start, end - start));
        if (!card) {
          std::fprintf(_out, "\"%s\" is not a card; write them like %s.\n", line.substr(start, end - start).c_str(),
                       _unicode ? "Q\u2660" : "QS");
          return false;
        }
        cards.push_back(*card);
      }
      start = end + 1;
    }
  }
  std::vector<engine::Button*> press;
  for (int card : cards) {
    engine::Button* button = nullptr;
    if (card == 13 + 11) button = _table->KingHeartsDoubleButton();
    if (card % 13 == 10) button = _table->QueenDoubleButtons()[static_cast<std::size_t>(card / 13)];
    if (!Visible(button)) {
      std::fprintf(_out, "You cannot double %s.\n", CardText(CardData::FromNumber(card), _unicode).c_str());
      return false;
    }
    if (std::find(press.begin(), press.end(), button) == press.end()) press.push_back(button);
  }
  for (engine::Button* button : press) button->Click();
  if (Visible(_table->SubmitDoublesButton())) _table->SubmitDoublesButton()->Click();
  return true;
}

bool TerminalSeat::AnswerCard(const std::string& line) {
  std::vector<const CardData*> hand;
  for (const CardData* card : _table->SeatCards(0)) {
    if (card && card->IsAvailable) hand.push_back(card);
  }
  const CardData* chosen = nullptr;
  if (!line.empty() &&
      std::all_of(line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int place = line.size() <= 2 ? std::stoi(line) : 0;
    if (place >= 1 && place <= static_cast<int>(hand.size())) chosen = hand[static_cast<std::size_t>(place - 1)];
  } else if (const std::optional<int> number = ParseCardText(line)) {
    for (const CardData* card : hand) {
      if (card->CardNumber == *number) chosen = card;
    }
    if (!chosen) {
      std::fprintf(_out, "You do not hold %s.\n", CardText(CardData::FromNumber(*number), _unicode).c_str());
      return false;
    }
  }
  if (!chosen) {
    std::fprintf(_out, "Write a card like %s, or its number in your hand.\n", _unicode ? "7\u2665" : "7H");
    return false;
  }
  const TableCard* tableCard = _table->GetCard(0, chosen->CardIndex);
  const auto& playable = _table->HighLightedCards();
  if (playable && std::find(playable->begin(), playable->end(), tableCard) == playable->end()) {
    std::fprintf(_out, "%s cannot be played now; the playable cards have a *.\n", CardText(*chosen, _unicode).c_str());
    return false;
  }
  if (!_table->CardSelectedWithIndex(0, chosen->CardIndex, false, false)) {
    std::fprintf(_out, "The table did not take %s; try again.\n", CardText(*chosen, _unicode).c_str());
    return false;
  }
  return true;
}

} // namespace trix
