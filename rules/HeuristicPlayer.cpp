/*
 * Answers a seat's questions about card and contract by handing copies of the view's cards to the
 * rules object, which takes pointers to mutable cards. Doubling needs no rules and accepts every
 * card offered.
 */
#include "rules/HeuristicPlayer.h"

namespace trix {

namespace {

// The pointers hold only while the vector is neither resized nor destroyed.
std::vector<CardData*> Pointers(std::vector<CardData>& cards) {
  std::vector<CardData*> pointers;
  pointers.reserve(cards.size());
  for (CardData& card : cards) pointers.push_back(&card);
  return pointers;
}

} // namespace

const CardData* HeuristicPlayer::ChooseCard(const SeatView& view) {
  std::vector<CardData> mine = view.MyCards;
  std::vector<CardData> played = view.PlayedMostRecentFirst();
  if (view.Kingdom != KingdomType::Trix)
    played.resize(std::min(played.size(), static_cast<std::size_t>(view.TrickCards)));
  const std::vector<CardData*> myCards = Pointers(mine);
  const std::vector<CardData*> ground = Pointers(played);
  _rules.KingdomType = view.Kingdom;
  // The list runs latest first, so back() is the oldest card kept.
  const CardData* card = _rules.GetAINextCard(ground, myCards, ground.empty() ? nullptr : ground.back());
  if (!card) return nullptr;
  // The choice is matched by number, because the caller needs an address inside view.MyCards and
  // the local copies die on return.
  for (const CardData& own : view.MyCards) {
    if (own.CardNumber == card->CardNumber) return &own;
  }
  return nullptr;
}

KingdomType HeuristicPlayer::ChooseContract(const SeatView& view) {
  // Its marks of the chooser's King or queens fall on the copies; the table's doubling
  // step that follows doubles them at the table.
  std::vector<CardData> mine = view.MyCards;
  const std::vector<CardData*> myCards = Pointers(mine);
  return _rules.DetermineKingdoms(myCards, view.PastKingdoms);
}

std::vector<int> HeuristicPlayer::ChooseDoubles(const SeatView& /*view*/, std::span<const CardData> possible) {
  std::vector<int> all;
  for (const CardData& card : possible) all.push_back(card.CardNumber);
  return all;
}

} // namespace trix
