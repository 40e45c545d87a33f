#pragma once
// What trix-bot prints: one line per contract, as text for a person or as the JSON
// objects of the simulator (seats and scores in the game server's seat order) with the
// bot's own seat added, then the match totals.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "table/TableObserver.h"

namespace trix {

class GameManager;

class BotReport final : public TableObserver {
 public:
  enum class Format { Text, JsonLines };
  static constexpr int kContracts = 20;

  // seatOf: this bot's seat at the current table.
  BotReport(Format format, std::function<int()> seatOf) : _format(format), _seatOf(std::move(seatOf)) {}

  void OnDeal(int seed) override { _deal = seed; }
  void OnContractChosen(int chooser, KingdomType kingdom) override {
    _chooser = chooser;
    _kingdom = kingdom;
  }
  void OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) override;
  void OnCardPlayed(int seat, const CardData& card) override;
  void OnPass(int seat) override;
  // The contracts played before the seat was taken back that this report has not told yet.
  void OnRejoined(const std::vector<PlayedContract>& played) override;
  void OnGameEnded() override;

  int Contracts() const { return _contracts; }
  bool Finished() const { return _finished; }
  // Called once the match is over: the program may end.
  std::function<void()> onFinished;
  // This bot's seat played a card or passed.
  std::function<void()> onOwnMove;

 private:
  Format _format;
  std::function<int()> _seatOf;
  void Tell(KingdomType kingdom, const std::vector<int>& scores);
  int _contracts = 0;
  int _seat = -1; // at the last contract
  int _deal = -1;
  int _chooser = -1;
  KingdomType _kingdom = KingdomType::None;
  std::array<int, 4> _totals{};
  bool _finished = false;
};

} // namespace trix
