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
  // A card's place in its holder's sorted hand tells how many lower cards that seat was
  // dealt: another seat's cards are shown without it.
  auto shown = [seat](CardData card) {
    if (card.PlayerIndex != seat) card.CardIndex = kHiddenCardIndex;
    return card;
  };
  view.MyCards.reserve(deck.size() / 4); // a seat is dealt a quarter of the deck
  for (const CardData& card : deck) {
    if (card.PlayerIndex == seat) view.MyCards.push_back(card);
    if (card.IsDoubled) view.Doubled.push_back(shown(card));
  }
  std::sort(view.MyCards.begin(), view.MyCards.end(),
            [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  view.Events.reserve(events.size());
  for (const SeatEvent& event : events) {
    view.Events.push_back({event.Seat, event.Card ? std::optional<CardData>(shown(*event.Card)) : std::nullopt});
  }
  view.Scores = scores;
  view.PastKingdoms.assign(pastKingdoms.begin(), pastKingdoms.end());
  view.TrickCards = trickCards;
  view.FirstSeat = firstSeat;
  return view;
}

} // namespace trix
