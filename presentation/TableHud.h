#pragma once
// The table's interface as a person sees it: where the seats' frames, names and scores,
// the contract panel, the doubling dialog and the results table sit in the window, and the
// small views that keep them up to date (the ring of the seat in turn, the game totals, the
// results with their contracts' names, the contract buttons in a grid, why a card was
// refused, the last trick, the question before leaving).
//
// The table's own objects keep their names and components; this only adds rectangles,
// text styles, pictures and views. The views themselves are in TableHudViews.

#include <array>
#include <vector>

#include "presentation/TableHudViews.h"

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace trix {

struct TableSceneReferences;

// canvas: the table's "Canvas" root.
void LayOutTableInterface(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs);

} // namespace trix
