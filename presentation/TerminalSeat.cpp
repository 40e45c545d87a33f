/*
 * Turns the table's state into questions on a terminal and typed lines into button clicks or a
 * card play. Once a frame OnFrame asks WhatIsAsked what the table waits for, calls Prompt when
 * that has changed, then takes at most one line and hands it to Answer, which passes it to the
 * handler for that question. No copy of the game is kept: hand, contracts and playable cards are
 * read from the table again for every prompt and answer. The seat's own memory is _asked and
 * _askedAt, which stop a question from being printed again on each frame. Card numbers follow one
 * formula, 13 * suit + rank - 2, throughout.
 */
#include "presentation/TerminalSeat.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "presentation/PlayHints.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "rules/KingdomType.h"
#include "rules/PlayRefusal.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/TableCard.h"

namespace trix {
namespace {

// The position in both tables is the suit number used in card numbers and as the index from
// CardType, so the two must keep the same order.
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

// The casts to unsigned char here and in Lower matter because typed text may hold suit glyphs,
// whose bytes can be negative as plain char, and the cctype functions are undefined for such
// values.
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

// A null button counts as not visible, so callers can test and click without a separate null
// check. A button under an inactive parent is not visible either.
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

// Takes the suit off the end first, as a glyph or else as one letter, and reads what remains as
// the rank. "K♥" gives suit 1 and rank 13, so 13 + 13 - 2 = 24; "10D" gives 26 + 10 - 2 = 34.
std::optional<int> ParseCardText(std::string text) {
  text = Trimmed(text);
  int suit = -1;
  for (std::size_t s = 0; s < kSuitGlyph.size() && suit < 0; ++s) {
    const std::string glyph = kSuitGlyph[s];
    // The text must be longer than the glyph, so a suit without a rank is refused. The length is
    // taken from the glyph string because a glyph is several bytes long.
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
  // Trimming again allows a space between rank and suit, as in "7 H".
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
  // An unread rank is still 0 here and fails the range test, as does "1S". The figures 11 to 14
  // pass, so "12S" means the same card as "QS". Two digits at most reach stoi, so it cannot
  // overflow.
  if (printed < 2 || printed > 14) return std::nullopt;
  return 13 * suit + printed - 2;
}

// The table is looked up once, by tag. If it is not found _table stays null, and OnFrame then does
// nothing.
void TerminalSeat::OnStart() {
  if (engine::SceneObject* table = GetScenes().FindWithTag(GameManager::kTag)) {
    _table = table->GetComponent<GameManager>();
  }
}

// The order of the tests is the priority: an open contract panel wins over the doubles dialog, and
// both win over a card. The other methods use _table without a null test and rely on OnFrame
// having made it.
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

// Numbers count the cards still available, not positions in the seat's list: if the first of three
// is gone, the others are 1 and 2. AnswerCard must filter the same way, or a typed number would
// pick another card. The star depends on _asked, so Prompt sets that before calling here.
std::string TerminalSeat::HandText() const {
  std::string text;
  const auto& playable = _table->HighLightedCards();
  int place = 0;
  for (const CardData* card : _table->SeatCards(0)) {
    if (!card || !card->IsAvailable) continue;
    ++place;
    const TableCard* tableCard = _table->GetCard(0, card->CardIndex);
    // No list means no restriction: every card may be played (a first lead).
    const bool allowed = !playable || std::find(playable->begin(), playable->end(), tableCard) != playable->end();
    text += "  ";
    text += std::to_string(place);
    text += ") ";
    text += CardText(*card, _unicode);
    if (allowed && _asked == Ask::Card) text += "*";
  }
  return text;
}

// Buttons and AllKingdoms are matched by position, so the two must stay in the same order. A
// contract counts as left while its button is visible.
std::vector<KingdomType> TerminalSeat::ContractsLeft() const {
  std::vector<KingdomType> left;
  const auto buttons = _table->KingdomButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (Visible(buttons[i])) left.push_back(AllKingdoms[i]);
  }
  return left;
}

// The highlighted list holds TableCard pointers while the hand holds CardData, so each card is
// first mapped through GetCard by its index. A missing list lets the whole available hand through;
// an empty one gives no cards.
std::vector<const CardData*> TerminalSeat::PlayableCards() const {
  std::vector<const CardData*> cards;
  const auto& playable = _table->HighLightedCards();
  for (const CardData* card : _table->SeatCards(0)) {
    if (!card || !card->IsAvailable) continue;
    const TableCard* tableCard = _table->GetCard(0, card->CardIndex);
    if (!playable || std::find(playable->begin(), playable->end(), tableCard) != playable->end()) cards.push_back(card);
  }
  return cards;
}

std::string TerminalSeat::SeatName(int seat) const {
  if (seat == 0) return "you";
  const auto& players = _table->Players();
  // A negative seat becomes a huge unsigned value here, fails the bounds test and gets the plain
  // "seat" text instead of indexing the list.
  const auto at = static_cast<std::size_t>(seat);
  return at < players.size() && !players[at]->Name.empty() ? players[at]->Name : "seat " + std::to_string(seat);
}

// The trick so far, oldest card first, or that the person leads; in Trix the layout.
std::string TerminalSeat::TableText() const {
  const std::vector<TableCard*>& played = _table->PlayedCards(); // most recent first
  if (_table->CardLogic()->KingdomType == KingdomType::Trix) {
    std::array<std::vector<int>, 4> rows;
    for (const TableCard* card : played) {
      // The mask keeps the row index within 0 to 3 whatever the suit value is.
      if (card->Data)
        rows[static_cast<std::size_t>(card->Data->CardType) & 3u].push_back(card->Data->CardPrintedNumber);
    }
    std::string text = "The layout:\n";
    for (std::size_t suit = 0; suit < rows.size(); ++suit) {
      std::sort(rows[suit].begin(), rows[suit].end());
      text += "  " + SuitMark(static_cast<CardType>(suit), _unicode) + " ";
      if (rows[suit].empty()) text += " (not open yet)";
      for (int rank : rows[suit]) text += " " + RankText(rank);
      text += "\n";
    }
    return text;
  }
  // Since the list is newest first, indexes 0 to inTrick - 1 are the current trick and the loop
  // below walks them backwards. With two cards down, index 1 is printed as the lead and index 0
  // after it. The minimum keeps the index inside the list.
  const int inTrick = std::min(_table->RoundTurn(), static_cast<int>(played.size()));
  if (inTrick == 0) return "You lead this trick.\n";
  std::string text = "On the table:";
  for (int i = inTrick - 1; i >= 0; --i) {
    const CardData* card = played[static_cast<std::size_t>(i)]->Data;
    if (!card) continue;
    text += i == inTrick - 1 ? " " + SeatName(card->PlayerIndex) + " led " : ", " + SeatName(card->PlayerIndex) + " ";
    text += CardText(*card, _unicode);
  }
  return text + ".\n";
}

void TerminalSeat::Prompt(Ask ask) {
  // Set before anything is printed, because HandText reads it to decide whether to add stars.
  _asked = ask;
  switch (ask) {
    case Ask::Contract: {
      std::fprintf(_out, "\nYour hand:%s\nChoose the contract:", HandText().c_str());
      const auto buttons = _table->KingdomButtons();
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The printed number is the button's fixed position, so gaps appear as contracts are used
        // up: with the second gone the list reads 1, 3, 4. AnswerContract compares against the
        // same i + 1.
        if (Visible(buttons[i])) std::fprintf(_out, "  %zu) %s", i + 1, DisplayName(AllKingdoms[i]).c_str());
      }
      const std::vector<KingdomType> left = ContractsLeft();
      if (left.size() == 1) std::fprintf(_out, "\n(Enter chooses %s)", DisplayName(left.front()).c_str());
      std::fprintf(_out, "\n> ");
      break;
    }
    case Ask::Doubles: {
      std::fprintf(_out, "\nYour hand:%s\nDouble which of your penalty cards?", HandText().c_str());
      if (Visible(_table->KingHeartsDoubleButton())) {
        // 13 + 11 is 24, the king of hearts: suit 1, rank 13. The queens below are 13 * q + 10,
        // since rank 12 less 2 is 10.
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
    case Ask::Card: {
      // Remembers how many cards lay on the table, so that OnFrame can tell a later card turn from
      // the one already prompted for.
      _askedAt = static_cast<int>(_table->PlayedCards().size());
      const std::vector<const CardData*> playable = PlayableCards();
      std::fprintf(_out, "\n%sYour turn. Playable cards have a *:%s\n", TableText().c_str(), HandText().c_str());
      if (playable.size() == 1) {
        std::fprintf(_out, "Play %s: press Enter.\n> ", CardText(*playable.front(), _unicode).c_str());
      } else {
        std::fprintf(_out, "Play a card (e.g. %s, or its number; \"help\" for more):\n> ", _unicode ? "7\u2665" : "7H");
      }
      break;
    }
    case Ask::Nothing:
      break;
  }
  // The prompt ends in "> " without a newline, so a buffered stream might hold it back until after
  // the person was meant to answer.
  std::fflush(_out);
}

// Leaves the "> " mark and the flush to Answer.
void TerminalSeat::Help(Ask ask) {
  switch (ask) {
    case Ask::Contract:
      std::fprintf(_out,
                   "Type the contract's number or its name, or the start of it: \"2\", \"Queens\", \"Diamonds\",\n"
                   "\"king of hearts\". When one contract is left, Enter chooses it.\n");
      break;
    case Ask::Doubles:
      std::fprintf(_out,
                   "Doubling a penalty card doubles what the player who takes it loses, and you gain when\n"
                   "someone else takes it. List the cards to double (%s), \"all\", or \"none\" (or Enter).\n",
                   _unicode ? "Q\u2660 K\u2665" : "QS KH");
      break;
    case Ask::Card:
      std::fprintf(_out,
                   "Type a card as rank and suit: %s, or in letters 7H, 10D, QS, AC (J Q K A for the court\n"
                   "cards; C or T for clubs). Or type its number in your hand as printed. The cards with a\n"
                   "* may be played; when only one may, Enter plays it.\n",
                   _unicode ? "7\u2665, 10\u2666, Q\u2660, A\u2663" : "7H, 10D, QS, AC");
      break;
    case Ask::Nothing:
      break;
  }
  std::fprintf(_out, "\"help\" shows this again.\n");
}

void TerminalSeat::OnFrame() {
  if (!_table || !_lines) return;
  // Tested before a line is read, so a source must not report its end while it still holds an
  // unread line; that line would be lost when the game quits.
  if (_lines->AtEnd()) {
    std::fprintf(_out, "\nEnd of input: the game stops here.\n");
    GetLoop().Quit(0);
    return;
  }
  const Ask ask = WhatIsAsked();
  if (ask == Ask::Nothing) {
    // Forgetting the last question makes the next one print even if it is of the same kind. Lines
    // are not read while nothing is asked.
    _asked = Ask::Nothing;
    return;
  }
  // Two card turns can follow each other without a frame of Nothing between them, and _asked alone
  // would then look unchanged. A different number of played cards gives the second turn its own
  // prompt.
  const bool newTurn = ask == Ask::Card && static_cast<int>(_table->PlayedCards().size()) != _askedAt;
  if (ask != _asked || newTurn) Prompt(ask);
  std::string line;
  if (!_lines->TryReadLine(line)) return;
  Answer(ask, Trimmed(line));
}

// Expects a trimmed line. The handlers return false when the question is still open; a new "> " is
// then printed without the whole prompt. After true nothing is printed, and OnFrame prompts when
// the table asks something new.
void TerminalSeat::Answer(Ask ask, const std::string& line) {
  if (Lower(line) == "help" || line == "?") {
    Help(ask);
    std::fprintf(_out, "> ");
    std::fflush(_out);
    return;
  }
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
  const std::vector<KingdomType> left = ContractsLeft();
  KingdomType wanted = KingdomType::None;
  if (line.empty() && left.size() == 1) wanted = left.front();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (line == std::to_string(i + 1) && Visible(buttons[i])) wanted = AllKingdoms[i];
  }
  // Names are tried last, and against the contracts left, so a name is matched among those that
  // can still be picked.
  if (wanted == KingdomType::None) wanted = ParseKingdomName(line, left);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (AllKingdoms[i] == wanted && Visible(buttons[i])) {
      buttons[i]->Click();
      return true;
    }
  }
  // The second lookup, without the list, serves the message: a known contract that got this far
  // has been used, and anything else was not understood.
  const KingdomType played = ParseKingdomName(line);
  if (played != KingdomType::None) {
    std::fprintf(_out, "%s was already chosen in this round; choose one of the contracts left.\n",
                 DisplayName(played).c_str());
  } else {
    std::fprintf(_out, "That is not one of the contracts left; type its number or name (\"help\" for more).\n");
  }
  return false;
}

// Works in three steps: read the list, check each card, then click. Nothing is pressed until the
// whole line has been accepted, so a mistake in the second card does not leave the first one
// doubled. Empty input and "none" go straight to the submit button.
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
      // Separators in a row give empty pieces, which are skipped. In "QS, KH" the pieces are "QS",
      // an empty one between comma and space, and "KH".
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
    // A remainder of 10 marks a queen and the quotient is its suit: 23 gives 23 / 13 = 1, hearts.
    // For other cards, the king of hearts aside, the button stays null and the card is refused
    // below.
    if (card % 13 == 10) button = _table->QueenDoubleButtons()[static_cast<std::size_t>(card / 13)];
    if (!Visible(button)) {
      std::fprintf(_out, "You cannot double %s.\n", CardText(CardData::FromNumber(card), _unicode).c_str());
      return false;
    }
    // A card named twice is pressed once.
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
  const std::vector<const CardData*> playable = PlayableCards();
  const CardData* chosen = nullptr;
  if (line.empty()) {
    if (playable.size() == 1) chosen = playable.front();
  } else if (std::all_of(line.begin(), line.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // Longer digit strings become 0, which fails the range test and keeps stoi from overflowing. A
    // bare "10" means the tenth card in the hand, not a ten.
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
  // Reached by unreadable text, by a number outside the hand, and by Enter when there is not
  // exactly one playable card.
  if (!chosen) {
    std::fprintf(_out, "Write a card like %s, or its number in your hand (\"help\" for more).\n",
                 _unicode ? "7\u2665" : "7H");
    return false;
  }
  // Compares pointers, which works because hand and playable are both filled from SeatCards(0).
  if (std::find(playable.begin(), playable.end(), chosen) == playable.end()) {
    const std::vector<CardData*> mine = _table->SeatCards(0);
    const PlayRefusal why =
        WhyNotPlayable(_table->CardLogic()->KingdomType, _table->GroundCards(), mine, _table->LeadCard(), *chosen);
    const std::string reason = RefusalText(why, _unicode);
    std::fprintf(_out, "%s cannot be played now%s%s; the playable cards have a *.\n",
                 CardText(*chosen, _unicode).c_str(), reason.empty() ? "" : ": ", reason.c_str());
    return false;
  }
  // The table has the last word: when it returns false the question stays open and the person may
  // type again.
  if (!_table->CardSelectedWithIndex(0, chosen->CardIndex, false, false)) {
    std::fprintf(_out, "The table did not take %s; try again.\n", CardText(*chosen, _unicode).c_str());
    return false;
  }
  return true;
}

} // namespace trix
