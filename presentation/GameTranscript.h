#pragma once
// Tells a game as it happens, for a person reading a terminal: each contract as it is
// chosen, doubles, tricks (in Trix every card laid and every pass), the contract's
// scores under the seats' names with the game's running totals, and after the last
// contract the results grid and the totals. Contracts are named as a person reads them.

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "table/TableObserver.h"

namespace trix {

class GameTranscript final : public TableObserver {
 public:
  // How a card is written; the simulator's form ("H3", "D11") unless set.
  using CardNamer = std::function<std::string(const CardData&)>;

  explicit GameTranscript(std::FILE* out, CardNamer cardName = {}) : _out(out), _cardName(std::move(cardName)) {}

  // The seats' names for headings and plays; seat 0 is "you" in the plays. By default
  // "seat 0" .. "seat 3".
  void SetSeatNames(std::array<std::string, 4> names) { _names = std::move(names); }

  // A new game begins (numbered from 1).
  void BeginGame(int game);
  int ContractNumber() const { return _contract; }

  void OnDeal(int seed) override;
  void OnContractChosen(int chooser, KingdomType kingdom) override;
  void OnDoubled(int seat, const std::vector<const CardData*>& cards) override;
  void OnCardPlayed(int seat, const CardData& card) override;
  void OnPass(int seat) override;
  void OnTrickScored(const std::vector<CardAction>& actions) override;
  void OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) override;
  void OnGameEnded() override;

 private:
  struct Contract {
    int chooser = -1;
    KingdomType kingdom = KingdomType::None;
    std::vector<int> scores;
  };
  void Print(const std::string& line);
  std::string Name(const CardData& card) const;
  // "you take", "Computer 2 takes".
  std::string Acts(int seat, std::string_view you, std::string_view other) const;
  std::string SeatName(int seat) const;
  // The seats' names in columns after a first column of width lead.
  std::string Heading(int lead) const;
  std::string Row(std::string title, int lead, const std::vector<int>& numbers) const;
  int ColumnWidth() const;

  std::FILE* _out;
  CardNamer _cardName;
  int _game = 0;
  int _contract = 0;
  int _seed = -1;
  int _trick = 0;
  KingdomType _kingdom = KingdomType::None;
  std::vector<std::pair<int, std::string>> _trickCards;
  std::vector<Contract> _contracts;
  std::array<std::string, 4> _names{"seat 0", "seat 1", "seat 2", "seat 3"};
};

} // namespace trix
