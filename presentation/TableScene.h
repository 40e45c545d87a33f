#pragma once
// The card table scene ("Main"), built in code: camera, the table controller and its
// 52 cards in seat blocks, the four seats with their reference points, the Trix layout,
// the contract panel, the doubling dialog, the results table, fader and sounds.
//
// Geometry (world units, +y up): the table top is the plane y = 0 around the origin;
// seat 0 sits at -z facing +z, seats 1, 2, 3 follow at +x, +z, -x. A card is 0.4 x 0.6.
// The local hand is a row in front of the camera in the world x-y plane, so dragging a
// card up the screen raises its local height; a drag counts as a pull at 0.5 units,
// most of a card's height. The Trix rows rise 0.05 per rank above their anchors.

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/SceneManager.h"
#include "table/SceneNames.h"

namespace trix {

class ComputerPlayer;
class TableObserver;
class LineSource;

struct TableSceneOptions {
  // Plays the local seat for the computer (simulator, terminal game).
  bool computerStandsIn = false;
  double standInThinkSeconds = 0.0;
  TableObserver* observer = nullptr; // not owned
  // A person plays the local seat by typing (the terminal game); not owned.
  LineSource* person = nullptr;
  std::FILE* personOut = stdout;
  bool unicodeCards = true;
  // Who decides for each computer seat; null is the built-in heuristic. Not owned.
  std::array<ComputerPlayer*, 4> players{};
  // Nobody watches (a simulation): the cards' fades and the scores' count-ups, which only
  // show, land on their ends without a frame of their own each.
  bool unseen = false;
};

void BuildTableScene(engine::Scene& scene, const TableSceneOptions& options);
// Registers "Main" with the builder above.
void RegisterTableScene(engine::SceneManager& scenes, TableSceneOptions options);

} // namespace trix
