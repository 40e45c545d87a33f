/*
 * Referees one match: it deals, takes the choice of contract, the doubles and the plays, and keeps
 * the scores. A contract runs from Deal through ChooseKingdom, optional Double calls and Play
 * until EndTrick finds it finished and EndContract files the result. The acting methods return a
 * reason when they refuse and nullopt when they accept, and they make their checks before changing
 * the match's own state. Accepted plays go to the events, from which ViewOf builds a seat's view,
 * and plays and doubles also go to the moves.
 */
#include "match/MatchGame.h"

#include <algorithm>

#include "engine/core/Debug.h"

namespace trix {

namespace {

constexpr int kKing = 13;
constexpr int kQueen = 12;

// The last seat is followed by seat 0.
int NextSeat(int seat) { return (seat + 1) % kMatchSeats; }

std::string SeatText(int seat) { return "seat " + std::to_string(seat); }

} // namespace

// Clears what belongs to one contract but keeps _played, from which the round and the chooser are
// worked out. Once the game is over the call does nothing.
void MatchGame::Deal(std::int16_t seed) {
  const engine::QuietDebug quiet; // the tables' debug lines
  if (IsGameOver()) return;
  _deck.Initialize(seed);
  _seed = seed;
  _dealt = true;
  _contractOver = false;
  _rules.KingdomType = KingdomType::None;
  _turn = -1;
  _trickCards = 0;
  _playedCards.clear();
  for (auto& pending : _pendingDoubles) pending.clear();
  _doublesSaid.fill(false);
  _trixFinished.clear();
  _scores.fill(0);
  _events.clear();
  _moves.clear();
  // The count of finished contracts is a multiple of kContractsPerRound at the start of a round,
  // and then the contracts may be chosen afresh.
  if (_played.size() % kContractsPerRound == 0) _roundKingdoms.clear();
  // Until the game's first contract is chosen, the holder of the 7 of Hearts chooses.
  if (_played.empty()) _firstChooser = _rules.GetFirstPlayerIndex();
  // The integer division gives the number of full rounds, so one seat chooses for a whole round.
  // If seat 1 chose first, the quotient is 0 throughout the first round and seat 1 keeps choosing;
  // after kContractsPerRound contracts it is 1 and seat 2 takes over.
  _chooser = (_firstChooser + static_cast<int>(_played.size()) / kContractsPerRound) % kMatchSeats;
}

// Gives -1 while nobody can play: before the deal, while the contract is being chosen and after it
// is over.
int MatchGame::Turn() const {
  if (!_dealt || _contractOver || _rules.KingdomType == KingdomType::None) return -1;
  return _turn;
}

std::vector<CardData*> MatchGame::SeatCards(int seat) {
  std::vector<CardData*> cards;
  cards.reserve(kHandCards);
  for (CardData* card : _deck.GetPlayerCards(seat)) cards.push_back(card);
  return cards;
}

std::vector<CardData*> MatchGame::Trick() const {
  // The trick in progress, most recent first; in Trix the whole layout.
  const std::size_t count = _rules.KingdomType == KingdomType::Trix
                                ? _playedCards.size()
                                : std::min(_playedCards.size(), static_cast<std::size_t>(_trickCards));
  // New cards are put at the front of _playedCards, so the first count entries are the current
  // trick. After EndTrick the count is 0, and the next player finds an empty trick and leads.
  return {_playedCards.begin(), _playedCards.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::optional<std::string> MatchGame::ChooseKingdom(int seat, int kingdom) {
  const engine::QuietDebug quiet; // the tables' debug lines
  if (!_dealt || _contractOver) return "no contract is being chosen";
  if (seat != _chooser) return "not the chooser (" + SeatText(_chooser) + " chooses)";
  if (_rules.KingdomType != KingdomType::None) return "the contract is chosen already";
  const auto type = static_cast<KingdomType>(kingdom);
  // The range is tested on the plain number, so a value outside the known contracts is refused
  // before it is looked up or stored.
  if (kingdom < kFirstKingdom || kingdom > kLastKingdom) return "no such contract";
  if (std::find(_roundKingdoms.begin(), _roundKingdoms.end(), type) != _roundKingdoms.end())
    return ToString(type) + " was played in this round already";
  _rules.KingdomType = type;
  _roundKingdoms.push_back(type);
  // The chooser also plays first.
  _turn = _chooser;
  return std::nullopt;
}

// Returns copies of the cards the seat may double: the King of Hearts in that contract, a queen of
// whatever suit in Queens, and nothing in the others. Whether the seat has already spoken is not
// looked at here.
std::vector<CardData> MatchGame::PossibleDoubles(int seat) const {
  std::vector<CardData> possible;
  if (!_dealt || _contractOver || seat < 0 || seat >= kMatchSeats) return possible;
  for (const CardData& card : _deck.Cards()) {
    if (card.PlayerIndex != seat) continue;
    if ((_rules.KingdomType == KingdomType::King_Of_Hearts && card.Is(CardType::Hearts, kKing)) ||
        (_rules.KingdomType == KingdomType::Queens && card.CardPrintedNumber == kQueen)) {
      possible.push_back(card);
    }
  }
  return possible;
}

// The seat is used directly as an index, so it must be a valid one. Play does not ask this
// question; a caller that wants the doubles settled before the first card has to do so.
bool MatchGame::OwesDoubles(int seat) const {
  return !_doublesSaid[static_cast<std::size_t>(seat)] && !PossibleDoubles(seat).empty();
}

// An empty list is a valid answer: it records a mask of 0 and uses up the seat's one chance to
// double. One card that may not be doubled refuses the whole list, because nothing is stored until
// the loop has passed.
std::optional<std::string> MatchGame::Double(int seat, const std::vector<CardData>& cards) {
  const engine::QuietDebug quiet; // the tables' debug lines
  if (_rules.KingdomType != KingdomType::King_Of_Hearts && _rules.KingdomType != KingdomType::Queens)
    return "no doubling in this contract";
  if (_contractOver) return "the contract is over";
  if (_doublesSaid[static_cast<std::size_t>(seat)]) return "its doubles were sent already";
  const std::vector<CardData> possible = PossibleDoubles(seat);
  int mask = 0;
  std::vector<CardData*> doubled;
  for (const CardData& wanted : cards) {
    const bool mayDouble = std::any_of(possible.begin(), possible.end(),
                                       [&](const CardData& card) { return card.CardNumber == wanted.CardNumber; });
    if (!mayDouble) return "it may not double " + wanted.ToString();
    CardData* card = _deck.GetCard(wanted.CardType, wanted.CardPrintedNumber);
    doubled.push_back(card);
    // The king has a bit of its own and a queen sets the bit of her suit. Queens of the suits
    // numbered 0 and 2 give 1 | 4 = 5. A card listed twice sets the same bit again and changes
    // nothing.
    mask |= card->CardPrintedNumber == kKing ? HistoryMove::kKingBit : 1 << static_cast<int>(card->CardType);
  }
  _doublesSaid[static_cast<std::size_t>(seat)] = true;
  // The cards are not marked as doubled yet; Play does that when this seat next lays a card.
  auto& pending = _pendingDoubles[static_cast<std::size_t>(seat)];
  pending.insert(pending.end(), doubled.begin(), doubled.end());
  _moves.push_back(HistoryMove::Doubles(seat, mask));
  return std::nullopt;
}

std::optional<std::string> MatchGame::Play(int seat, int handPosition, bool isPass) {
  const engine::QuietDebug quiet; // the tables' debug lines
  if (!_dealt || _rules.KingdomType == KingdomType::None) return "no contract is chosen yet";
  if (_contractOver) return "the contract is over";
  if (seat != _turn) return "out of turn (" + SeatText(_turn) + " is to play)";
  // The flag and the position must agree: a pass comes with kPassCard, and a card with some other
  // position.
  if (isPass != (handPosition == kPassCard)) return "the pass flag does not match the card";
  const bool trix = _rules.KingdomType == KingdomType::Trix;
  const std::vector<CardData*> trick = Trick();
  // The trick is ordered newest first, so its last entry is the card that led. The first player of
  // a trick has no lead card.
  const CardData* lead = trick.empty() ? nullptr : trick.back();
  const std::vector<CardData*> mine = SeatCards(seat);
  const std::vector<CardData*> playable = _rules.GetHighLightedCards(trick, mine, lead);
  if (isPass) {
    if (!trix) return "a pass outside the Trix contract";
    // A pass is legal only when the rules offer no card to play.
    if (!playable.empty()) return "a pass while it holds a card to lay";
    // An event without a card stands for a pass. _trickCards is left alone, so in Trix EndTrick
    // comes after kMatchSeats laid cards, not after as many turns.
    _events.push_back({seat, std::nullopt});
    _moves.push_back(HistoryMove::Pass(seat));
    _turn = NextSeat(seat);
    return std::nullopt;
  }
  CardData* card = mine[static_cast<std::size_t>(handPosition)];
  // Played cards stay in the hand list and are only marked, so this test is what stops a card from
  // being played twice.
  if (!card->IsAvailable) return card->ToString() + " was played already";
  if (std::find(playable.begin(), playable.end(), card) == playable.end())
    return card->ToString() + " may not be played now";

  auto& pending = _pendingDoubles[static_cast<std::size_t>(seat)];
  // The seat's doubles take effect here, before the event copies the card, so a doubled card
  // played now already carries the mark in its event.
  for (CardData* doubled : pending) doubled->IsDoubled = true;
  pending.clear();
  card->IsAvailable = false;
  _playedCards.insert(_playedCards.begin(), card);
  _events.push_back({seat, *card});
  _moves.push_back(HistoryMove::Card(seat, handPosition));
  // The seat goes on the list with its last card, so _trixFinished holds the seats in the order
  // they went out, which is what the Trix score is worked out from.
  if (trix && std::none_of(mine.begin(), mine.end(), [](const CardData* c) { return c->IsAvailable; }))
    _trixFinished.push_back(seat);
  // Set before EndTrick, which outside Trix replaces it with the seat that leads the next trick.
  _turn = NextSeat(seat);
  if (++_trickCards == kMatchSeats) EndTrick();
  return std::nullopt;
}

// Runs after kMatchSeats laid cards. In Trix no one takes a trick, so the turn stays as Play left
// it and only the end of the contract is checked.
void MatchGame::EndTrick() {
  _trickCards = 0;
  if (_rules.KingdomType != KingdomType::Trix) {
    std::vector<CardData*> trick(_playedCards.begin(), _playedCards.begin() + kMatchSeats);
    CardData* lead = trick.back();
    const std::vector<CardAction> actions = _rules.DoRoundLogic(trick, lead);
    // The seat named by the first action leads next; if the rules return no action, the seat that
    // led this trick leads again.
    _turn = actions.empty() ? lead->PlayerIndex : actions.front().LatcheIndex;
    for (const CardAction& action : actions) _scores[static_cast<std::size_t>(action.LatcheIndex)] += action.Score;
  }
  // Asked after the trick is scored, so the last trick is in the scores that EndContract copies.
  if (_rules.IsShouldEndGame()) EndContract();
}

void MatchGame::EndContract() {
  _contractOver = true;
  // Trix is scored once, here, from the finishing order; the other contracts collected their
  // scores trick by trick.
  if (_rules.KingdomType == KingdomType::Trix) {
    for (const CardAction& action : _rules.CalculateTrixScore(_trixFinished))
      _scores[static_cast<std::size_t>(action.LatcheIndex)] += action.Score;
  }
  PlayedContract played;
  played.Kingdom = static_cast<std::int32_t>(_rules.KingdomType);
  played.Chooser = _chooser;
  // Stores the same 16 bits without a sign: a seed of -1 is kept as 65535.
  played.Seed = static_cast<std::uint16_t>(_seed);
  for (int s = 0; s < kMatchSeats; ++s)
    played.Scores[static_cast<std::size_t>(s)] = _scores[static_cast<std::size_t>(s)];
  // This entry moves the game on: the next Deal takes the round and the chooser from the size of
  // _played.
  _played.push_back(played);
}

SeatView MatchGame::ViewOf(int seat) const {
  // The table's record of the round's contracts starts with None.
  std::vector<KingdomType> past{KingdomType::None};
  past.insert(past.end(), _roundKingdoms.begin(), _roundKingdoms.end());
  // The events hold copies of the cards as they were when played, while the deck is passed with
  // its present marks.
  return MakeSeatView(seat, _deck.Cards(), _rules.KingdomType, _events, _scores, past, _trickCards, _chooser);
}

} // namespace trix
