#pragma once
// Tells a game as it happens, for a person reading a terminal: each contract as it is
// chosen, doubles, tricks (in Trix every card laid and every pass), the contract's
// scores, and after the last contract the results grid and the totals.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "table/TableObserver.h"

namespace trix {

class GameTranscript final : public TableObserver {
 public:
  // How a card is written; the simulator's form ("H3", "D11") unless set.
  using CardNamer = std::function<std::string(const CardData&)>;

  explicit GameTranscript(std::FILE* out, CardNamer cardName = {}) : _out(out), _cardName(std::move(cardName)) {}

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

  std::FILE* _out;
  CardNamer _cardName;
  int _game = 0;
  int _contract = 0;
  int _seed = -1;
  int _trick = 0;
  KingdomType _kingdom = KingdomType::None;
  std::vector<std::pair<int, std::string>> _trickCards;
  std::vector<Contract> _contracts;
};

} // namespace trix
