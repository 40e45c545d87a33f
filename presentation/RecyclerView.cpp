// The recycling list: holders, tiers, layout along the axis, scrolling and rebuilds.
#include "presentation/RecyclerView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/UiLayout.h"

namespace trix::UI {

// A holder whose item is null or has no RectTransform keeps itemRect empty; IsHidden reports it as
// hidden and placement skips it.
ViewHolder::ViewHolder(engine::SceneObject* item) : itemView(item) {
  if (item) itemRect = item->GetComponent<engine::RectTransform>();
}

void ViewHolder::Destroy() {
  if (engine::SceneObject* item = itemView.Get()) item->Destroy();
}

// Tests the item's four corners against the whole screen, not the list's own area. One corner
// inside, edges included, makes it visible: on a screen 1280 wide, a row from x = -50 to 50 counts
// if its right corners are within the height.
bool ViewHolder::IsHidden() const {
  const engine::RectTransform* rect = itemRect.Get();
  const engine::SceneObject* item = itemView.Get();
  if (!rect || !item) return true;
  const engine::Box box = rect->PixelBox();
  const engine::Screen& screen = engine::Screen::Of(item->GetWorld());
  const float w = static_cast<float>(screen.Width());
  const float h = static_cast<float>(screen.Height());
  const glm::vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  for (const glm::vec2& c : corners) {
    if (c.x >= 0 && c.x <= w && c.y >= 0 && c.y <= h) return false;
  }
  return true;
}

// First in, first out: with poolSize 3 and A, B, C waiting, throwing D hands A back. The caller
// owns the evicted holder and must destroy its item.
std::unique_ptr<ViewHolder> Pool::Throw(std::unique_ptr<ViewHolder> holder) {
  holder->SetStatus(Status::RECYCLED);
  std::unique_ptr<ViewHolder> evicted;
  if (static_cast<int>(Scrap.size()) >= poolSize && !Scrap.empty()) {
    evicted = std::move(Scrap.front());
    Scrap.pop_front();
  }
  Scrap.push_back(std::move(holder));
  return evicted;
}

// Gives up the holder that has waited longest. Null tells the caller to make a new one.
std::unique_ptr<ViewHolder> Pool::GetFromPool() {
  if (Scrap.empty()) return nullptr;
  std::unique_ptr<ViewHolder> holder = std::move(Scrap.front());
  Scrap.pop_front();
  return holder;
}

// ---- layout manager

bool LayoutManager::Reverse() const { return recyclerView->IsReverse; }

// Puts the pivot on the edge where row 0 starts: top, or bottom when reversed; left, or right when
// reversed. Row positions and scroll offsets are both measured from that edge.
void LayoutManager::SetPivot(engine::RectTransform& rect) const {
  if (Vertical()) {
    rect.SetPivot(Reverse() ? glm::vec2(0.5f, 0.0f) : glm::vec2(0.5f, 1.0f));
  } else {
    rect.SetPivot(Reverse() ? glm::vec2(1.0f, 0.5f) : glm::vec2(0.0f, 0.5f));
  }
}

void LayoutManager::Create() {
  engine::SceneObject& list = recyclerView->GetObject();
  SelfRect = list.GetComponent<engine::RectTransform>();
  engine::SceneObject& grid = recyclerView->GetScenes().CreateObject("Grid", &list);
  engine::RectTransform& gridRect = grid.AddComponent<engine::RectTransform>();
  Grid = &grid;
  GridRect = &gridRect;
  // Zero size with the anchor on the pivot makes the grid's anchored position equal its scroll
  // offset, which AxisOffset and GetFirstPosition rely on.
  gridRect.SetSizeDelta({0, 0});
  SetPivot(gridRect);
  gridRect.SetAnchor(gridRect.Pivot());
  grid.GetTransform().SetLocalScale({1, 1, 1});
  gridRect.SetAnchoredPosition({0, 0});

  engine::ScrollArea* area = list.GetComponent<engine::ScrollArea>();
  if (!area) area = &list.AddComponent<engine::ScrollArea>();
  ScrollArea = area;
  area->SetContent(&gridRect);
  area->SetViewport(SelfRect.Get());
  // The scroll area sets no bounds of its own; ClampList applies them after a scroll.
  area->MovementType = engine::ScrollArea::Movement::Unrestricted;
  area->Inertia = true;
  area->DecelerationRate = recyclerView->decelerationRate;
  area->ScrollSensitivity = 10.0f;
  area->Vertical = Vertical();
  area->Horizontal = !Vertical();
  area->AddListener([this](glm::vec2) { OnScroll(); });

  if (!list.GetComponent<engine::Picture>()) {
    list.AddComponent<engine::Picture>("white").SetColor({0, 0, 0, 0.01f});
  }
  if (!list.GetComponent<engine::Mask>()) list.AddComponent<engine::Mask>();
  if (!list.GetComponent<engine::PointerTrigger>()) {
    engine::PointerTrigger& trigger = list.AddComponent<engine::PointerTrigger>();
    trigger.Add(engine::PointerEvent::PointerUp, [this] { OnClickUp(); });
    trigger.Add(engine::PointerEvent::PointerDown, [this] { OnClickDown(); });
    trigger.Add(engine::PointerEvent::Drag, [this] { OnDrag(); });
  }
}

// The distance from one row's start to the next along the axis, spacing included: height 100,
// scale 1 and spacing 10 give 110. The other component stays 0.
glm::vec2 LayoutManager::GetRowSize() const {
  const glm::vec2 spacing = recyclerView->Spacing;
  if (Vertical()) return {0.0f, spacing.y + RowDimension.y * RowScale.y};
  return {spacing.x + RowDimension.x * RowScale.x, 0.0f};
}

float LayoutManager::RowSize() const {
  const glm::vec2 row = GetRowSize();
  return Vertical() ? row.y : row.x;
}

// Whole rows that fit in the canvas reference size, not in the list's own rectangle: 720 / 110 =
// 6.5 gives 6. A row size of 0 or less, as before the first row is measured, gives 0 and avoids
// the division.
int LayoutManager::GetScreenListSize() const {
  const float row = RowSize();
  if (row <= 0.0f) return 0;
  engine::RectTransform* self = SelfRect.Get();
  engine::Canvas* canvas = self ? self->RootCanvas() : nullptr;
  const glm::vec2 reference = canvas ? canvas->EffectiveReference() : glm::vec2(1280.0f, 720.0f);
  return static_cast<int>(std::floor((Vertical() ? reference.y : reference.x) / row));
}

int LayoutManager::GetFirstPosition() const {
  engine::RectTransform* grid = GridRect.Get();
  const float row = RowSize();
  if (!grid || row <= 0.0f) return 0;
  // LIMIT_BOTTOM is negative when the rows are shorter than the view, and std::clamp needs its low
  // bound not above its high one.
  const float limit = std::max(LIMIT_BOTTOM, 0.0f);
  const float offset = Vertical() ? grid->OffsetMin().y : grid->OffsetMin().x;
  float along = 0.0f;
  // Scrolling forward raises the offset in a plain vertical or a reversed horizontal list and
  // lowers it in the other two, hence the two clamps.
  if (Vertical() != Reverse()) {
    along = std::clamp(offset, 0.0f, limit);
  } else {
    along = std::abs(std::clamp(offset, -limit, 0.0f));
  }
  // Rounds to the nearest row rather than down: with rows of 110, offset 250 gives 2 and 280 gives
  // 3.
  return static_cast<int>(std::nearbyint(along / row));
}

// Places a row by its index alone, so CurrentIndex must be set first. In a plain vertical list
// with rows of 110, index 3 lands at y = -330.
void LayoutManager::SetPositionViewHolder(IViewHolderInfo& holder) const {
  engine::RectTransform* rect = holder.ItemRect();
  if (!rect) return;
  const float step = static_cast<float>(holder.CurrentIndex()) * RowSize();
  glm::vec2 position{0.0f};
  if (Vertical()) {
    position = {0.0f, Reverse() ? step : -step};
  } else {
    position = {Reverse() ? -step : step, 0.0f};
  }
  rect->SetAnchoredPosition(position);
}

// Reads the holder's index for both name and place, so callers set it beforehand. The final
// position is set last, after the pivot, because the anchored position refers to the pivot.
void LayoutManager::AttachToGrid(IViewHolderInfo& holder, bool up) const {
  engine::SceneObject* item = holder.ItemView();
  engine::SceneObject* grid = Grid.Get();
  if (!item || !grid) return;
  item->SetParent(grid, false);
  item->GetTransform().SetLocalScale({1, 1, 1});
  if (engine::RectTransform* rect = holder.ItemRect()) rect->SetAnchoredPosition({0, 0});
  if (up) {
    item->SetAsLastSibling();
  } else {
    item->SetAsFirstSibling();
  }
  item->SetName(std::to_string(holder.CurrentIndex()));
  // Items coming from the pool were switched off in ThrowToPool.
  item->SetActive(true);
  if (engine::RectTransform* rect = holder.ItemRect()) SetPivot(*rect);
  SetPositionViewHolder(holder);
}

float LayoutManager::AxisOffset() const {
  engine::RectTransform* grid = GridRect.Get();
  if (!grid) return 0.0f;
  return Vertical() ? grid->OffsetMax().y : grid->OffsetMax().x;
}

// Changes the offset along the scroll axis and leaves the cross axis alone. Setting OffsetMax can
// stretch the grid, so the size goes back to zero and the position is written again.
void LayoutManager::SetAxisOffset(float value) {
  engine::RectTransform* grid = GridRect.Get();
  if (!grid) return;
  glm::vec2 max = grid->OffsetMax();
  (Vertical() ? max.y : max.x) = value;
  grid->SetOffsetMax(max);
  glm::vec2 size = grid->SizeDelta();
  (Vertical() ? size.y : size.x) = 0.0f;
  // With the pivot on the grid's leading edge, a zero size keeps that edge where it is.
  glm::vec2 position = grid->AnchoredPosition();
  (Vertical() ? position.y : position.x) = value;
  grid->SetSizeDelta(size).SetAnchoredPosition(position);
}

// Measures the row from a built item, then derives the scroll limit and moves the grid to pos.
// RowSize is valid only after the first two assignments, so they come first.
void LayoutManager::OnDataChange(engine::SceneObject& initialVH, int pos) {
  if (auto* rect = initialVH.GetComponent<engine::RectTransform>()) RowDimension = rect->Rect().Size();
  const glm::vec3 scale = initialVH.GetTransform().LocalScale();
  RowScale = {scale.x, scale.y};
  const float row = RowSize();
  const int count = recyclerView->GetItemCount();
  engine::RectTransform* self = SelfRect.Get();
  const glm::vec2 view = self ? self->Rect().Size() : glm::vec2(0.0f);
  const float step = static_cast<float>(pos) * row;
  if (Vertical()) {
    // The last row has no spacing after it, so one spacing is taken off: 20 rows of 110 in a view
    // of 720 with spacing 10 give 2200 - 720 - 10 = 1470.
    LIMIT_BOTTOM = row * static_cast<float>(count) - view.y - recyclerView->Spacing.y;
    SetAxisOffset(Reverse() ? -step : step);
  } else {
    LIMIT_BOTTOM = row * static_cast<float>(count) - view.x - recyclerView->Spacing.x;
    SetAxisOffset(Reverse() ? step : -step);
  }
}

// Ignores scroll events during a rebuild, when rows are half made. With an attached row still on
// screen the window is updated in place; after a jump past all of them the list is rebuilt.
void LayoutManager::OnScroll() {
  if (IsCreating) return;
  if (IsStateValid()) {
    recyclerView->UpdateScrap();
    ClampList();
  } else {
    Invalidate();
  }
}

bool LayoutManager::IsStateValid() const {
  // An empty list counts as valid, or each scroll would call Invalidate, which could ask for index
  // -1.
  if (recyclerView->GetItemCount() == 0) return true;
  for (const auto& holder : recyclerView->AttachedScrap) {
    if (!holder->IsHidden()) return true;
  }
  return false;
}

// Rebuilds at the last row when the offset is past the end, and at row 0 in any other case. The
// sign test follows the same axis rule as GetFirstPosition.
void LayoutManager::Invalidate() {
  const float offset = AxisOffset();
  bool beyond = false;
  if (Vertical() != Reverse()) {
    beyond = offset > LIMIT_BOTTOM;
  } else {
    beyond = offset < -LIMIT_BOTTOM;
  }
  recyclerView->OnDataChange(beyond ? recyclerView->GetItemCount() - 1 : 0);
}

// Offsets run from 0 to LIMIT_BOTTOM, or from -LIMIT_BOTTOM to 0 where scrolling forward lowers
// them. With a limit of 1470, offset 1500 becomes 1470 and -20 becomes 0.
void LayoutManager::ClampList() {
  const float offset = AxisOffset();
  float low = 0.0f;
  float high = LIMIT_BOTTOM;
  if (Vertical() == Reverse()) {
    low = -LIMIT_BOTTOM;
    high = 0.0f;
  }
  if (offset < low) {
    SetAxisOffset(low);
  } else if (offset > high) {
    SetAxisOffset(high);
  }
}

void LayoutManager::Clear() {
  if (engine::SceneObject* grid = Grid.Get()) {
    for (engine::SceneObject* child : grid->GetChildren()) child->Destroy();
  }
}

void LayoutManager::SetInertia(bool on) {
  if (engine::ScrollArea* area = ScrollArea.Get()) {
    area->Inertia = on;
    // A fling under way would go on moving the grid against a scripted scroll.
    if (!on) area->StopMovement();
  }
}

// Takes a fraction of the scroll range, not a distance: 0.5 with a limit of 1470 aims at 735.
void LayoutManager::ScrollTo(glm::vec2 pos) { recyclerView->StartSequence(IScrollTo(pos, 50.0f)); }

// Jumps by rebuilding the list at the position, without passing the rows between.
void LayoutManager::ScrollTo(int position) { recyclerView->StartSequence(INotifyDatasetChanged(position)); }

// Glides to a row. IScrollTo expects a fraction, so row 5 of 110 units becomes 550 / 1470 and is
// multiplied back to 550 there. The test for 0 avoids a division by zero.
void LayoutManager::SmothScrollTo(int position) {
  const float target = RowSize() * static_cast<float>(position);
  const float fraction = LIMIT_BOTTOM != 0.0f ? target / LIMIT_BOTTOM : 0.0f;
  recyclerView->StartSequence(IScrollTo(Vertical() ? glm::vec2(0, fraction) : glm::vec2(fraction, 0), 50.0f));
}

// Moves by speed units per frame, not per second: from 0 to 550 at 50 takes 11 steps. It can pass
// the target by less than one step, as 735 is reached at 750. Each way out of the loop restores
// inertia.
engine::Sequence LayoutManager::IScrollTo(glm::vec2 dir, float speed) {
  SetInertia(false);
  _target = (Vertical() ? dir.y : dir.x) * LIMIT_BOTTOM;
  float y = AxisOffset();
  const bool up = _target < y;
  while (true) {
    const float current = AxisOffset();
    if (up ? current <= _target : current >= _target) break;
    y += up ? -speed : speed;
    if (y <= LIMIT_BOTTOM) {
      SetAxisOffset(y);
      // Swaps the rows for this step, so the window keeps up with the glide.
      OnScroll();
      co_await engine::NextFrame{};
      // A press takes the list over from the glide.
      if (isClickDown) break;
    } else {
      // A step past the end stops on the limit: with 1470, the step from 1450 to 1500 is cut to
      // 1470.
      SetAxisOffset(LIMIT_BOTTOM);
      OnScroll();
      break;
    }
  }
  _target = 0.0f;
  SetInertia(true);
}

// Rebuilds from pos onward, then runs OnScroll at the end of the frame. That pass can add the row
// before pos, which the rebuild does not make.
engine::Sequence LayoutManager::INotifyDatasetChanged(int pos) {
  SetInertia(false);
  recyclerView->OnDataChange(pos);
  co_await engine::EndOfFrame{};
  OnScroll();
  SetInertia(true);
}

// ---- list

void RecyclerCore::OnCreate() {
  layoutManager = std::make_unique<LayoutManager>(*this, orientation);
  // Old children go before Create, which adds the grid as a child of this same object.
  for (engine::SceneObject* child : GetObject().GetChildren()) child->Destroy();
  layoutManager->Create();
  OnDataChange(0);
}

void RecyclerCore::ScrollBy(glm::vec2 pos) { layoutManager->ScrollTo(pos); }
void RecyclerCore::ScrollTo(int position) { layoutManager->ScrollTo(position); }
void RecyclerCore::SmothScrollTo(int position) { layoutManager->SmothScrollTo(position); }

// Takes ownership. The holder must already carry its index, which AttachToGrid reads.
void RecyclerCore::AddToAttachedScrap(std::unique_ptr<ViewHolder> holder, bool up) {
  layoutManager->AttachToGrid(*holder, up);
  AttachedScrap.push_back(std::move(holder));
}

// The new holder is neither under the grid nor bound yet; callers do both.
std::unique_ptr<ViewHolder> RecyclerCore::NewHolder(int position) {
  std::unique_ptr<ViewHolder> holder = MakeHolder(OnCreateViewHolder());
  holder->SetCurrentIndex(position);
  holder->SetLastIndex(position);
  holder->SetStatus(Status::SCRAP);
  return holder;
}

namespace {

// Moves the holder out of the list to the caller. When no index matches it returns null and leaves
// the list as it was.
std::unique_ptr<ViewHolder> TakeAt(std::vector<std::unique_ptr<ViewHolder>>& list, int position) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h->CurrentIndex() == position; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<ViewHolder> holder = std::move(*it);
  list.erase(it);
  return holder;
}

} // namespace

// Tries the cheapest source first. Attached and cached holders already show this position, so they
// need no binding; a pooled or new one is attached and bound. An index outside the data gives
// null, which lets UpdateScrap ask beyond both ends.
std::unique_ptr<ViewHolder> RecyclerCore::TryGetViewHolderForPosition(int position) {
  if (position < 0 || position >= GetItemCount()) return nullptr;
  if (auto holder = TakeAt(AttachedScrap, position)) return holder;
  if (auto holder = TakeAt(Cache, position)) {
    holder->SetStatus(Status::SCRAP);
    return holder;
  }
  if (auto holder = pool ? pool->GetFromPool() : nullptr) {
    holder->SetStatus(Status::SCRAP);
    // The old index is saved before it is overwritten, and the new one is set before AttachToGrid
    // places the row by it.
    holder->SetLastIndex(holder->CurrentIndex());
    holder->SetCurrentIndex(position);
    layoutManager->AttachToGrid(*holder, true);
    BindCounted(*holder, position);
    return holder;
  }
  std::unique_ptr<ViewHolder> holder = NewHolder(position);
  layoutManager->AttachToGrid(*holder, true);
  BindCounted(*holder, position);
  return holder;
}

void RecyclerCore::ThrowAttachedScrapToCache() {
  std::vector<std::unique_ptr<ViewHolder>> left = std::move(AttachedScrap);
  AttachedScrap.clear();
  for (auto& holder : left) ThrowToCache(std::move(holder));
}

// Gathers the rows in view plus a margin: first 2 with 6 per screen collects 1 to 8. Taking a
// holder removes it from AttachedScrap, so what remains there has left the window.
void RecyclerCore::UpdateScrap() {
  const int first = layoutManager->GetFirstPosition();
  const int n = layoutManager->GetScreenListSize();
  std::vector<std::unique_ptr<ViewHolder>> collected;
  for (int position = first - 1; position <= first + n; ++position) {
    if (auto holder = TryGetViewHolderForPosition(position)) collected.push_back(std::move(holder));
  }
  // Must come before the assignment, which would otherwise drop the holders still left.
  ThrowAttachedScrapToCache();
  AttachedScrap = std::move(collected);
}

// Keeps the newest CacheSize holders, still active and in place, so scrolling back a little needs
// no binding. With size 3 and rows 1, 2, 3 cached, adding 4 sends row 1 to the pool.
void RecyclerCore::ThrowToCache(std::unique_ptr<ViewHolder> holder) {
  holder->SetStatus(Status::CACHE);
  Cache.push_back(std::move(holder));
  if (static_cast<int>(Cache.size()) > CacheSize) {
    std::unique_ptr<ViewHolder> oldest = std::move(Cache.front());
    Cache.erase(Cache.begin());
    ThrowToPool(std::move(oldest));
  }
}

void RecyclerCore::ThrowToPool(std::unique_ptr<ViewHolder> holder) {
  holder->SetStatus(Status::RECYCLED);
  // Hidden until it is reused, since it would otherwise still show its old row.
  if (engine::SceneObject* item = holder->ItemView()) item->SetActive(false);
  if (!pool) pool = std::make_unique<Pool>(PoolSize, CacheSize);
  // A full pool hands back its oldest holder, whose scene item is destroyed here so it does not
  // stay under the grid.
  if (std::unique_ptr<ViewHolder> evicted = pool->Throw(std::move(holder))) evicted->Destroy();
}

// Attached, cached and pooled items are all children of the grid, so destroying those covers the
// three tiers before their holders are dropped.
void RecyclerCore::Clear() {
  layoutManager->Clear();
  AttachedScrap.clear();
  Cache.clear();
  pool.reset();
}

// Builds the list anew from row pos. A pos equal to the count passes the check and leaves the list
// empty, which is also how an empty data set is handled.
void RecyclerCore::OnDataChange(int pos) {
  // Keeps OnScroll from acting on the grid moves made below.
  layoutManager->IsCreating = true;
  const int count = GetItemCount();
  // Intended: a refused rebuild returns with IsCreating still true, as the list is defined.
  if (pos < 0 || pos > count) return;
  Clear();
  pool = std::make_unique<Pool>(PoolSize, CacheSize);
  if (count > 0 && pos < count) {
    auto make = [&](int position) -> ViewHolder& {
      std::unique_ptr<ViewHolder> holder = NewHolder(position);
      // The holder stays at its address when its pointer moves into AttachedScrap, so this
      // reference remains valid.
      ViewHolder& made = *holder;
      AddToAttachedScrap(std::move(holder), true);
      layoutManager->SetPositionViewHolder(made);
      BindCounted(made, position);
      return made;
    };
    ViewHolder& first = make(pos);
    // The first row's measured size gives the limit, the offset and the number of further rows, so
    // it is built alone beforehand.
    if (engine::SceneObject* item = first.ItemView()) layoutManager->OnDataChange(*item, pos);
    // Placed again now that the row size is known (the first build measures it).
    layoutManager->SetPositionViewHolder(first);
    const int n = layoutManager->GetScreenListSize();
    // With pos 3 and 6 rows per screen this adds rows 4 to 9, stopping at the end of the data.
    for (int i = pos + 1; i <= pos + n && i < count; ++i) make(i);
    // A pos near the end asks for too much: row 19 of 20 wants 19 * 110 = 2090 and is pulled back
    // to the limit of 1470.
    layoutManager->ClampList();
  }
  layoutManager->IsCreating = false;
}

std::string RecyclerCore::ToString() const {
  std::string text = "Attached: {";
  for (const auto& holder : AttachedScrap) text += std::to_string(holder->CurrentIndex()) + ",";
  text += "} Cache: {";
  for (const auto& holder : Cache) text += std::to_string(holder->CurrentIndex()) + ",";
  text += "} Pool: {";
  if (pool) {
    // A pooled holder still carries the index of the last row it showed.
    for (const auto& holder : pool->Scrap) text += std::to_string(holder->CurrentIndex()) + ",";
  }
  text += "}";
  return text;
}

} // namespace trix::UI
