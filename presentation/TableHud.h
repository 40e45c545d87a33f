#pragma once
// The table's interface as a person sees it: where the seats' frames, names and scores,
// the contract panel, the doubling dialog and the results table sit in the window, and the
// small views that keep them up to date (the ring of the seat in turn, the results' totals
// and winners, the contract buttons stacked without gaps).
//
// The table's own objects keep their names and components; this only adds rectangles,
// text styles, pictures and views.

#include <array>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Label;
class Scene;
class SceneObject;
} // namespace engine

namespace trix {

class GameManager;
struct TableSceneReferences;

// canvas: the table's "Canvas" root.
void LayOutTableInterface(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs);

// Shows the ring on the frame of the seat whose turn it is.
class SeatTurnRing final : public engine::Component {
 public:
  SeatTurnRing(int seat, engine::SceneObject* ring) : _seat(seat), _ring(ring) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  int _seat;
  engine::SceneObject* _ring;
  GameManager* _table = nullptr;
};

// Places the active children of its object one under the other, centred.
class StackChildren final : public engine::Component {
 public:
  StackChildren(float itemHeight, float spacing, float top) : _itemHeight(itemHeight), _spacing(spacing), _top(top) {}

 protected:
  void OnFrame() override;

 private:
  float _itemHeight;
  float _spacing;
  float _top;
};

// Places those of its items that are active in a row, centred at a height of its object.
class CentredRow final : public engine::Component {
 public:
  CentredRow(std::vector<engine::SceneObject*> items, float itemWidth, float spacing, float y)
      : _items(std::move(items)), _itemWidth(itemWidth), _spacing(spacing), _y(y) {}

 protected:
  void OnFrame() override;

 private:
  std::vector<engine::SceneObject*> _items;
  float _itemWidth;
  float _spacing;
  float _y;
};

// The results table: shown while a contract is being chosen and once the contract is over;
// totals per seat under the contract rows, the winners' column lit.
class ResultsView final : public engine::Component {
 public:
  ResultsView(engine::SceneObject* panel, std::vector<engine::Label*> cells, std::array<engine::Label*, 4> totals,
              std::array<engine::SceneObject*, 4> highlights)
      : _panel(panel), _cells(std::move(cells)), _totals(totals), _highlights(highlights) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::SceneObject* _panel;
  std::vector<engine::Label*> _cells;
  std::array<engine::Label*, 4> _totals;
  std::array<engine::SceneObject*, 4> _highlights;
  GameManager* _table = nullptr;
};

} // namespace trix
