#include "rules/SeatView.h"

#include <algorithm>

namespace trix {

std::vector<CardData> SeatView::PlayedMostRecentFirst() const {
  std::vector<CardData> played;
  played.reserve(Events.size());
  for (auto event = Events.rbegin(); event != Events.rend(); ++event) {
    if (event->Card) played.push_back(*event->Card);
  }
  return played;
}

SeatView MakeSeatView(int seat, std::span<const CardData> deck, KingdomType kingdom, std::span<const SeatEvent> events,
                      const std::array<int, 4>& scores, std::span<const KingdomType> pastKingdoms, int trickCards,
                      int firstSeat) {
  SeatView view;
  view.Seat = seat;
  view.Kingdom = kingdom;
  for (const CardData& card : deck) {
    if (card.PlayerIndex == seat) view.MyCards.push_back(card);
    if (card.IsDoubled) view.Doubled.push_back(card);
  }
  std::sort(view.MyCards.begin(), view.MyCards.end(),
            [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  view.Events.assign(events.begin(), events.end());
  view.Scores = scores;
  view.PastKingdoms.assign(pastKingdoms.begin(), pastKingdoms.end());
  view.TrickCards = trickCards;
  view.FirstSeat = firstSeat;
  return view;
}

} // namespace trix
