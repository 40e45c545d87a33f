#pragma once
// A scrolling list that keeps only the items near the visible window alive and reuses their
// objects as it scrolls. A concrete list derives from RecyclerView<T> (T derives from
// ViewHolder and is made from an item object) and supplies OnCreateViewHolder (a new item
// object), OnBindViewHolder (fill a holder for a position) and GetItemCount.
//
// Spare holders live in three tiers: the attached scrap (laid out for the window), a cache of
// recently detached holders that keep their content (reused without rebinding), and a pool of
// deactivated holders that are rebound when reused; a holder pushed out of a full pool is
// destroyed. A rebuild makes every item afresh.
//
// The list object gets, when it is created: a "Grid" child that holds the items and moves,
// a ScrollArea (unrestricted; the list clamps the grid itself), a faint Picture to catch the
// pointer, a Mask and a PointerTrigger (down, up, drag). Positions of items along the axis:
// row i at -i x row size (vertical), +i (vertical reversed), +i (horizontal), -i (horizontal
// reversed), where the row size is the first item's size times its scale plus Spacing.
//
// Adapter operations: NotifyDatasetChanged(), ScrollBy(fraction), ScrollTo(position),
// SmothScrollTo(position); ToString() dumps the tiers.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"

namespace trix::UI {

enum class Orientation { VERTICAL = 0, HORIZONTAL = 1 };
enum class Status { SCRAP = 0, CACHE = 1, RECYCLED = 2 };

class IViewHolderInfo {
 public:
  virtual ~IViewHolderInfo() = default;
  virtual void SetLastIndex(int index) = 0;
  virtual int CurrentIndex() const = 0;
  virtual void SetCurrentIndex(int index) = 0;
  virtual engine::SceneObject* ItemView() const = 0;
  virtual engine::RectTransform* ItemRect() const = 0;
  virtual void SetStatus(Status status) = 0;
  virtual void Destroy() = 0;
  virtual bool IsHidden() const = 0;
};

class ViewHolder : public IViewHolderInfo {
 public:
  explicit ViewHolder(engine::SceneObject* item);

  engine::Ref<engine::SceneObject> itemView;
  engine::Ref<engine::RectTransform> itemRect;
  int last_index = 0;
  int current_index = 0;
  Status status = Status::SCRAP;

  void SetLastIndex(int index) override { last_index = index; }
  int CurrentIndex() const override { return current_index; }
  void SetCurrentIndex(int index) override { current_index = index; }
  engine::SceneObject* ItemView() const override { return itemView.Get(); }
  engine::RectTransform* ItemRect() const override { return itemRect.Get(); }
  void SetStatus(Status s) override { status = s; }
  void Destroy() override;
  bool IsHidden() const override;
};

class Pool {
 public:
  Pool(int pool, int cache) : poolSize(pool), cacheSize(cache) {}
  int poolSize;
  int cacheSize;
  std::deque<std::unique_ptr<ViewHolder>> Scrap;
  // Returns the holder pushed out when the pool was full.
  std::unique_ptr<ViewHolder> Throw(std::unique_ptr<ViewHolder> holder);
  std::unique_ptr<ViewHolder> GetFromPool();
};

class RecyclerCore;

class LayoutManager {
 public:
  explicit LayoutManager(RecyclerCore& list, Orientation listOrientation)
      : orientation(listOrientation), recyclerView(&list) {}

  Orientation orientation;
  glm::vec2 RowDimension{0.0f};
  glm::vec2 RowScale{1.0f};
  engine::Ref<engine::ScrollArea> ScrollArea;
  engine::Ref<engine::RectTransform> SelfRect;
  engine::Ref<engine::RectTransform> GridRect;
  engine::Ref<engine::SceneObject> Grid;
  float LIMIT_BOTTOM = 0.0f;
  bool IsCreating = false;
  bool isDraging = false;
  bool isClickDown = false;
  RecyclerCore* recyclerView;

  void Create();
  int GetFirstPosition() const;
  int GetScreenListSize() const;
  glm::vec2 GetRowSize() const;
  float RowSize() const; // along the axis
  void SetPositionViewHolder(IViewHolderInfo& holder) const;
  void AttachToGrid(IViewHolderInfo& holder, bool up) const;
  void SetPivot(engine::RectTransform& rect) const;
  void OnDataChange(engine::SceneObject& initialVH, int pos);
  void OnScroll();
  bool IsStateValid() const;
  void Invalidate();
  void ClampList();
  void Clear();
  void ScrollTo(glm::vec2 pos);
  void ScrollTo(int position);
  void SmothScrollTo(int position);
  engine::Sequence IScrollTo(glm::vec2 dir, float speed);
  engine::Sequence INotifyDatasetChanged(int pos);
  void OnClickDown() { isClickDown = true; }
  void OnClickUp() { isClickDown = isDraging = false; }
  void OnDrag() { isDraging = true; }

 private:
  bool Vertical() const { return orientation == Orientation::VERTICAL; }
  bool Reverse() const;
  // The grid's upper offset along the axis.
  float AxisOffset() const;
  void SetAxisOffset(float value);
  void SetInertia(bool on);
  bool _scrolling = false;
  float _target = 0.0f;
};

// The machinery of the list, independent of the holder type.
class RecyclerCore : public engine::Component {
 public:
  static constexpr bool DEBUG = false;

  float decelerationRate = 0.5f;
  Orientation orientation = Orientation::VERTICAL;
  glm::vec2 Spacing{0.0f};
  bool IsReverse = false;
  int PoolSize = 3;
  int CacheSize = 3;
  std::unique_ptr<Pool> pool;
  std::vector<std::unique_ptr<ViewHolder>> AttachedScrap;
  std::vector<std::unique_ptr<ViewHolder>> Cache;
  std::unique_ptr<LayoutManager> layoutManager;

  // Adapter.
  void NotifyDatasetChanged() { OnDataChange(0); }
  void ScrollBy(glm::vec2 pos);
  void ScrollTo(int position);
  void SmothScrollTo(int position);

  // Internal, used by the layout manager.
  void AddToAttachedScrap(std::unique_ptr<ViewHolder> holder, bool up);
  std::unique_ptr<ViewHolder> TryGetViewHolderForPosition(int position);
  void ThrowAttachedScrapToCache();
  void UpdateScrap();
  void ThrowToPool(std::unique_ptr<ViewHolder> holder);
  void ThrowToCache(std::unique_ptr<ViewHolder> holder);
  void Clear();
  void OnDataChange(int pos);
  std::string ToString() const;

  virtual int GetItemCount() = 0;
  // How many binds ran, for the curious (and the tests).
  long long BindCount() const { return _binds; }

 protected:
  void OnCreate() override;
  virtual engine::SceneObject* OnCreateViewHolder() = 0;
  virtual std::unique_ptr<ViewHolder> MakeHolder(engine::SceneObject* item) = 0;
  virtual void Bind(ViewHolder& holder, int position) = 0;

 private:
  std::unique_ptr<ViewHolder> NewHolder(int position);
  void BindCounted(ViewHolder& holder, int position) {
    ++_binds;
    Bind(holder, position);
  }
  long long _binds = 0;
};

template <class T>
class RecyclerView : public RecyclerCore {
  static_assert(std::is_base_of_v<ViewHolder, T>, "list holders derive from ViewHolder");

 protected:
  virtual void OnBindViewHolder(T& holder, int i) = 0;
  std::unique_ptr<ViewHolder> MakeHolder(engine::SceneObject* item) override { return std::make_unique<T>(item); }
  void Bind(ViewHolder& holder, int position) override { OnBindViewHolder(static_cast<T&>(holder), position); }
};

} // namespace trix::UI
