#pragma once
// The local seat played by a person typing in a terminal: when the table waits for them
// it prints what they may do and reads one line, then acts through the table's own
// controls (the contract buttons, the doubling dialog, the play of a card), as a tap would.
//
// Cards are written rank then suit: "7♥", "Q♠", "10♦", "A♣", or in plain letters "7H",
// "QS", "10D", "AC" (T is taken for clubs too); a number picks the card by its place in
// the hand as printed. Contracts by number or name; doubles as a list of cards, "all" or
// "none"; "help" says what may be typed, and Enter takes the only card or contract left.
// Before a card is asked for it shows the trick so far, or the Trix layout. A refused or
// unreadable line says why and asks again.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "rules/KingdomType.h"

namespace trix {

class GameManager;
struct CardData;

// Where the person's lines come from; polled once per frame, never blocking.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // A whole line when one is ready (without its newline).
  virtual bool TryReadLine(std::string& line) = 0;
  // No more lines will come (end of input).
  virtual bool AtEnd() const = 0;
};

// "7♥" or, in plain letters, "7H".
std::string CardText(const CardData& card, bool unicode);
// Reads a card written either way; nullopt when it is not a card. Returns the card number 0..51.
std::optional<int> ParseCardText(std::string text);

class TerminalSeat final : public engine::Component {
 public:
  TerminalSeat(LineSource* lines, std::FILE* out, bool unicode) : _lines(lines), _out(out), _unicode(unicode) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  enum class Ask { Nothing, Contract, Doubles, Card };
  Ask WhatIsAsked() const;
  void Prompt(Ask ask);
  void Answer(Ask ask, const std::string& line);
  bool AnswerContract(const std::string& line);
  bool AnswerDoubles(const std::string& line);
  bool AnswerCard(const std::string& line);
  std::string HandText() const;
  std::string TableText() const;
  std::string SeatName(int seat) const;
  void Help(Ask ask);
  std::vector<KingdomType> ContractsLeft() const;
  std::vector<const CardData*> PlayableCards() const;

  LineSource* _lines;
  std::FILE* _out;
  bool _unicode;
  GameManager* _table = nullptr;
  Ask _asked = Ask::Nothing;
  int _askedAt = -1; // cards played when the card was asked for
};

} // namespace trix
