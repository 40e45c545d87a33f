/*
 * Keeps the table's interface in step with the game by polling. Most views find the GameManager
 * once at start, then read it every frame and touch a label or object only when its value differs.
 * Game scores flow from GameOrder through GameTotals and ResultRows into a GameSummary, which
 * SeatTotal and ResultsView each hold and must Follow before reading. PlayHint, LastTrickView and
 * LeaveQuestion also react to calls from outside the frame, such as a refused card, a tap or the
 * back key. The layout components ignore the game and place whatever is active.
 */
#include "presentation/TableHudViews.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/media/Animator.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "presentation/Gesture.h"
#include "presentation/PlayHints.h"
#include "presentation/Widgets.h"
#include "presentation/art/AvatarArt.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "rules/GameOrder.h"
#include "rules/PlayRefusal.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/TableCard.h"

namespace trix {
namespace {

// A square window counts as wide, since the height must be strictly greater.
bool Upright(engine::World& world) {
  const engine::Screen& screen = engine::Screen::Of(world);
  return screen.Height() > screen.Width();
}

// Compares the object's own flag, not the hierarchy's, so an object under a hidden parent still
// gets the right state for when that parent appears.
void Show(engine::SceneObject* object, bool shown) {
  if (object && object->IsActiveSelf() != shown) object->SetActive(shown);
}

void SetText(engine::Label* label, const std::string& text) {
  if (label && label->Text() != text) label->SetText(text);
}

// Unlike Show, this asks about the whole hierarchy: a panel under a hidden parent is not open, and
// neither is a null one.
bool Open(const engine::SceneObject* object) { return object && object->IsActiveInHierarchy(); }

} // namespace

std::array<int, 4> GameTotals(const GameOrder* order) {
  std::array<int, 4> totals{};
  if (!order) return totals;
  for (const TolbaOrder& round : order->Rounds()) {
    const std::vector<std::int32_t> numbers = round.GetMatchResult();
    // Results come four to a contract, one per seat, so i % 4 is the seat: {10, 20, 30, 40, 1, 2,
    // 3, 4} gives 11, 22, 33, 44.
    for (std::size_t i = 0; i < numbers.size(); ++i) totals[i % 4] += numbers[i];
  }
  return totals;
}

std::vector<ResultRow> ResultRows(const GameOrder* order) {
  std::vector<ResultRow> rows;
  if (!order) return rows;
  const auto& rounds = order->Rounds();
  // Newest round first, but contracts inside a round run forwards. With two contracts finished in
  // the current round and five in the one before, the rows are those two, then the earlier round's
  // first three.
  for (auto round = rounds.rbegin(); round != rounds.rend() && rows.size() < 5; ++round) {
    // Contracts are played in the order chosen, so the first ones with results are those.
    const std::size_t played = round->GetMatchResult().size() / 4;
    for (std::size_t k = 0; k < played && rows.size() < 5; ++k) {
      rows.push_back({DisplayName(round->KingdomsOrdered()[k]), round != rounds.rbegin()});
    }
  }
  return rows;
}

// _table stays null when no object carries the tag, so the views check it before use. A subclass
// with its own OnStart must call this one first.
void TableWatcher::OnStart() {
  if (engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag))
    _table = object->GetComponent<GameManager>();
}

// --- SeatTurnRing ---

void SeatTurnRing::OnFrame() {
  if (!_table || !_ring) return;
  // While a contract is being chosen KingdomType is None and no ring is lit. CardLogic() is tested
  // before it is dereferenced, so keep the order.
  const bool lit = _table->IsGameStarted() && !_table->HasEnded() && _table->CardLogic() &&
                   _table->CardLogic()->KingdomType != KingdomType::None &&
                   _table->PlayerTurn() == _table->SeatAt(_seat);
  Show(_ring, lit);
}

// --- GameSummary ---

void GameSummary::Follow(const GameOrder* order) {
  // The pointer alone would miss results added to the same order, hence the revision. The
  // remembered pointer is compared but not dereferenced.
  if (_known && order == _order && (!order || order->Revision() == _revision)) return;
  _known = true;
  _order = order;
  _revision = order ? order->Revision() : 0;
  _totals = GameTotals(order);
  _rows = ResultRows(order);
}

// --- SeatTotal ---

void FramedCharacter::SetAvatar(int avatar) {
  // C++'s % keeps the sign of a negative number, so the count is added and the remainder taken
  // again: with a count of 8, -1 becomes 7.
  _avatar = ((avatar % art::kAvatarCount) + art::kAvatarCount) % art::kAvatarCount;
  if (_backdrop) _backdrop->SetSprite("backdrop_" + std::to_string(_avatar));
  if (_head) _head->SetSprite("head_" + std::to_string(_avatar));
  // The body's sprite name holds both avatar and pose, so the current pose is shown again for the
  // new avatar; this also restarts the pose's clock.
  Show(_pose);
}

void FramedCharacter::OnStart() { SetAvatar(_avatar); }

// Inside this class the name hides the file's Show(object, shown). SetAvatar passes _pose itself,
// so pose may refer to the field being assigned.
void FramedCharacter::Show(const std::string& pose) {
  _pose = pose;
  _poseStarted = GetTime().time;
  if (_body) _body->SetSprite("body_" + std::to_string(_avatar) + "_" + pose);
}

void FramedCharacter::OnFrame() {
  // Comparing the number of triggers notices the same trigger fired twice running. Of several
  // fired between two frames only the last is acted on, and one without a pose leaves the current
  // pose alone.
  if (_animator && _animator->Triggers().size() != _triggersSeen) {
    _triggersSeen = _animator->Triggers().size();
    const std::string_view pose = PoseOfTrigger(_animator->LastTrigger());
    if (!pose.empty()) Show(std::string(pose));
  }
  if (ThrowIsOver(_pose, GetTime().time - _poseStarted, GetTime(), GetLoop())) Show("idle");
}

void SeatTotal::OnFrame() {
  if (!_table || !_label) return;
  const auto seat = static_cast<std::size_t>(_table->SeatAt(_seat));
  _summary.Follow(GameManager::GameOrder.get());
  int total = _summary.Totals()[seat & 3u];
  // Until the contract is recorded its points are on the seat only.
  const auto& players = _table->Players();
  // Adding stops once the contract has ended, or its points would count twice: 120 recorded and 30
  // on the seat shows 150 during play, and 150 again once recorded.
  if (!_table->HasEnded() && seat < players.size()) {
    total += players[seat]->Score;
  }
  // _shown starts at 0, so without _written a first total of 0 would never reach the label.
  if (!_written || total != _shown) {
    _written = true;
    _shown = total;
    SetText(_label, "total " + std::to_string(total));
  }
}

// --- GridChildren ---

void GridChildren::OnFrame() {
  const bool upright = Upright(GetWorld());
  const int columns = upright ? 2 : 1;
  std::vector<engine::SceneObject*> shown;
  // Children without a Button are left where they are, and hidden buttons take no cell, so the
  // rest close up.
  for (engine::SceneObject* child : GetObject().GetChildren()) {
    if (child->IsActiveSelf() && child->GetComponent<engine::Button>()) shown.push_back(child);
  }
  const int count = static_cast<int>(shown.size());
  for (int i = 0; i < count; ++i) {
    const int row = i / columns;
    const int column = i % columns;
    // A last row with fewer buttons is centred too.
    const int inRow = std::min(columns, count - row * columns);
    // Offsets are from the panel's top centre. With items 200 wide and a spacing of 10, a full row
    // of two sits at -105 and 105, and a lone last button at 0.
    const float x = (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * (_item.x + _spacing);
    const float y = -_top - static_cast<float>(row) * (_item.y + _spacing);
    if (auto* rect = shown[static_cast<std::size_t>(i)]->GetComponent<engine::RectTransform>()) {
      rect->Place({0.5f, 1}, {0.5f, 1}, {x, y}, _item);
    }
  }
  // The panel is as tall as its rows.
  if (auto* rect = GetComponent<engine::RectTransform>()) {
    // Rounds up: five buttons in two columns make three rows.
    const int rows = (count + columns - 1) / columns;
    const auto across = static_cast<float>(columns);
    const auto down = static_cast<float>(rows);
    // The extra width leaves 20 on either side. With no buttons down is 0, and the max keeps a
    // negative gap from shrinking the panel.
    const glm::vec2 size{across * _item.x + (across - 1.0f) * _spacing + 40.0f,
                         _top + down * _item.y + std::max(0.0f, down - 1.0f) * _spacing + 20.0f};
    const Spot& spot = upright ? _upright : _wide;
    rect->Place(spot.anchor, spot.pivot, spot.position, size);
  }
}

// --- CentredRow ---

void CentredRow::OnFrame() {
  int shown = 0;
  for (engine::SceneObject* item : _items) shown += item->IsActiveSelf() ? 1 : 0;
  // x is the centre of the first active item. Three items 100 wide with a spacing of 20 span 340,
  // so they sit at -120, 0 and 120.
  float x = -(static_cast<float>(shown) * _itemWidth + static_cast<float>(std::max(0, shown - 1)) * _spacing) * 0.5f +
            _itemWidth * 0.5f;
  for (engine::SceneObject* item : _items) {
    if (!item->IsActiveSelf()) continue;
    if (auto* rect = item->GetComponent<engine::RectTransform>()) {
      // Only the position is set; an item keeps its own size, which should match _itemWidth for
      // even gaps.
      rect->SetAnchor({0.5f, 1}).SetPivot({0.5f, 1}).SetAnchoredPosition({x, _y});
    }
    x += _itemWidth + _spacing;
  }
}

// --- ResultsView ---

bool ResultsView::IsShown() const { return Open(_parts.panel); }

bool ResultsView::Wanted() const {
  if (!_table || !GameManager::GameOrder) return false;
  // Nothing to show before the game's first contract is over.
  const bool anyResult = !_summary.Rows().empty();
  // Tested before _dismissed, so a table put away earlier still appears while a contract is being
  // chosen.
  if (Open(_table->KingdomsPanel())) return anyResult;
  if (Open(_table->DoublesDialog()) || _dismissed) return false;
  if (_table->HasEnded()) return true;
  // A new table shows the game so far until its first card, when there is a game so far.
  return _table->PlayedCards().empty() && anyResult;
}

void ResultsView::OnFrame() {
  if (!_parts.panel) return;
  // Each contract's end shows the results again, even if an earlier look was put away.
  if (_table && _table->HasEnded() && !_endSeen) {
    _endSeen = true;
    _dismissed = false;
  }
  // Must come before Wanted(), which decides from the summary's rows.
  _summary.Follow(GameManager::GameOrder.get());
  const bool shown = Wanted();
  Show(_parts.panel, shown);
  if (!shown) return;
  Place(_table && Open(_table->KingdomsPanel()));
  Fill();
}

void ResultsView::Place(bool choosing) {
  auto* rect = _parts.panel->GetComponent<engine::RectTransform>();
  if (!rect) return;
  const glm::vec2 size = rect->SizeDelta();
  // Beside the contract panel when wide, under it upright; else over the cloth, clear of
  // the seats' frames.
  if (Upright(GetWorld())) {
    rect->Place({0.5f, 1}, {0.5f, 1}, {0, choosing ? -860.0f : -540.0f}, size);
  } else if (choosing) {
    // The pivot is the panel's left edge, so it starts 30 left of the centre and extends to the
    // right.
    rect->Place({0.5f, 0.5f}, {0, 0.5f}, {-30, -15}, size);
  } else {
    rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -15}, size);
  }
}

void ResultsView::Fill() {
  const std::vector<ResultRow>& rows = _summary.Rows();
  for (std::size_t r = 0; r < _parts.rows.size(); ++r) {
    engine::Label* title = _parts.rows[r];
    if (!title) continue;
    SetText(title, r < rows.size() ? rows[r].name : "");
    title->SetColor(r < rows.size() && rows[r].earlierRound ? ui::kMuted : engine::Color::White());
  }
  // Rows without a contract yet show nothing rather than zeros.
  for (std::size_t i = 0; i < _parts.cells.size(); ++i) {
    // Four cells to a row: cell 7 is in row 1 and shows once there are two rows. The numbers
    // themselves are not written here.
    if (_parts.cells[i]) Show(&_parts.cells[i]->GetObject(), i / 4 < rows.size());
  }
  const std::array<int, 4>& totals = _summary.Totals();
  const int best = *std::max_element(totals.begin(), totals.end());
  const bool any = std::any_of(totals.begin(), totals.end(), [](int t) { return t != 0; });
  for (std::size_t seat = 0; seat < 4; ++seat) {
    SetText(_parts.totals[seat], std::to_string(totals[seat]));
    // Ties are all lit: totals of 120, 80, 120, 0 light seats 0 and 2. While every total is zero
    // nobody leads.
    Show(_parts.highlights[seat], any && totals[seat] == best);
  }
}

// --- PlayHint ---

const std::string& PlayHint::Shown() const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string kNothing;
  return _text && Open(_box) ? _text->Text() : kNothing;
}

void PlayHint::Refused(int cardIndex) {
  if (!_table || !_text || !_table->CardLogic()) return;
  TableCard* card = _table->GetCard(_table->LocalSeat(), cardIndex);
  if (!card || !card->Data) return;
  std::string text;
  if (!_table->IsLocalTurn()) {
    text = _table->CardLogic()->KingdomType == KingdomType::None ? "" : "Wait for your turn";
  } else {
    const std::vector<CardData*> mine = _table->SeatCards(_table->LocalSeat());
    text = RefusalText(
        WhyNotPlayable(_table->CardLogic()->KingdomType, _table->GroundCards(), mine, _table->LeadCard(), *card->Data),
        true);
  }
  // With no reason to give, a hint already on screen keeps its text and time.
  if (text.empty()) return;
  _text->SetText(text);
  _until = GetTime().time + kSeconds;
  Show(_box, true);
}

void PlayHint::OnFrame() {
  if (!Open(_box)) return;
  if (GetTime().time >= _until) {
    Show(_box, false);
  } else if (GetTime().timeScale > 0.0) {
    // The deadline is in scaled game time, so the wait is converted to real time: 1 second left at
    // half speed is 2 seconds. The check above avoids dividing by zero while paused.
    GetLoop().WakeWithin((_until - GetTime().time) / GetTime().timeScale);
  }
}

// --- LastTrickView ---

void LastTrickView::OnStart() {
  TableWatcher::OnStart();
  if (_parts.button) _parts.button->AddListener([this] { Toggle(); });
  if (_parts.panel) {
    if (auto* tap = _parts.panel->GetComponent<engine::Button>()) tap->AddListener([this] { Toggle(); });
  }
}

// Flips the wish only; the next OnFrame shows or hides the panel, and closes it again if there is
// no trick to show.
void LastTrickView::Toggle() { _open = !_open; }

void LastTrickView::OnFrame() {
  if (!_table) return;
  // The last trick: the four cards after those of the trick in progress (a trick just
  // completed counts as the last one).
  const std::vector<TableCard*>& played = _table->PlayedCards();
  // Played cards run newest first. With two cards in the current trick, indices 2 to 5 are the
  // last trick and 5 is its lead. A negative turn would become a huge index, hence the max.
  const auto from = static_cast<std::size_t>(std::max(0, _table->RoundTurn()));
  const bool trickContract = _table->CardLogic() && _table->CardLogic()->KingdomType != KingdomType::Trix &&
                             _table->CardLogic()->KingdomType != KingdomType::None;
  const bool have = trickContract && played.size() >= from + 4;
  if (_parts.button) Show(&_parts.button->GetObject(), have && !_table->HasEnded());
  if (!have) _open = false;
  Show(_parts.panel, _open);
  if (!_open) return;
  const CardData* lead = played[from + 3]->Data;
  const CardData* winner = lead;
  for (std::size_t i = 0; i < 4; ++i) {
    const CardData* card = played[from + 3 - i]->Data; // oldest first
    if (!card) continue;
    // Only cards of the lead's CardType can take the trick; a higher CardNumber of another type
    // does not count.
    if (card->CardType == lead->CardType && card->CardNumber > winner->CardNumber) winner = card;
    if (_parts.faces[i]) _parts.faces[i]->SetSprite("card_" + card->ToString());
    const auto& players = _table->Players();
    const auto seat = static_cast<std::size_t>(card->PlayerIndex) & 3u;
    SetText(_parts.names[i], seat < players.size() ? players[seat]->Name : "");
  }
  const auto& players = _table->Players();
  const auto taker = static_cast<std::size_t>(winner->PlayerIndex) & 3u;
  SetText(_parts.title, "Last trick: " + (taker < players.size() ? players[taker]->Name : "") + " took it");
}

// --- LeaveQuestion ---

void LeaveQuestion::OnStart() {
  TableWatcher::OnStart();
  if (_table) {
    // The back key switches between asking and staying. The handler holds this view's raw pointer,
    // so the view must exist for as long as the key can call it.
    _table->SetBackKeyHandler([this] {
      if (IsAsking()) {
        Stay();
      } else {
        Ask();
      }
    });
  }
}

bool LeaveQuestion::IsAsking() const { return Open(_panel); }

void LeaveQuestion::Ask() {
  if (_detail && _table) {
    SetText(_detail,
            _table->IsNetwork() ? "The game goes on without you." : "This game ends here; its scores are lost.");
  }
  Show(_panel, true);
}

void LeaveQuestion::Stay() { Show(_panel, false); }

// Closes the question first, then hands over to the table's own back action; without a table it
// just closes.
void LeaveQuestion::Leave() {
  Show(_panel, false);
  if (_table) _table->OnBackPressed();
}

} // namespace trix
