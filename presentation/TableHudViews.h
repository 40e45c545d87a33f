#pragma once
// The small views of the table's interface, each a component that reads the table every
// frame and shows what a person needs: whose turn it is, each seat's game total, the
// results with their contracts' names, why a card was refused, the last trick, and the
// question asked before leaving. None of them changes how the table plays.

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Animator;
class Button;
class Label;
class Picture;
class SceneObject;
} // namespace engine

namespace trix {

class GameManager;
class GameOrder;

// Each seat's total over the game's recorded contracts.
std::array<int, 4> GameTotals(const GameOrder* order);
// The contracts of the results table's rows, in the order the table's numbers come
// (the current round first, then the one before), at most five.
struct ResultRow {
  std::string name;
  bool earlierRound = false;
};
std::vector<ResultRow> ResultRows(const GameOrder* order);

// The totals and rows of a game order, worked out again only when the order changed (the
// views ask every frame; the order changes a few times a contract).
class GameSummary {
 public:
  void Follow(const GameOrder* order);
  const std::array<int, 4>& Totals() const { return _totals; }
  const std::vector<ResultRow>& Rows() const { return _rows; }

 private:
  const GameOrder* _order = nullptr;
  unsigned long long _revision = 0;
  bool _known = false;
  std::array<int, 4> _totals{};
  std::vector<ResultRow> _rows;
};

// The view components find the table by its tag when they start.
class TableWatcher : public engine::Component {
 protected:
  void OnStart() override;
  GameManager* _table = nullptr;
};

// Shows the ring on the frame of the seat whose turn it is.
class SeatTurnRing final : public TableWatcher {
 public:
  SeatTurnRing(int seat, engine::SceneObject* ring) : _seat(seat), _ring(ring) {}

 protected:
  void OnFrame() override;

 private:
  int _seat;
  engine::SceneObject* _ring;
};

// The local seat's own character, seated in its frame (the camera sits where that person
// would be): the avatar's head over its body, which gestures as the seat's animator is
// told ("Throw", "Win", "Lose"), as the people at the table do.
class FramedCharacter final : public engine::Component {
 public:
  FramedCharacter(int avatar, engine::Picture* backdrop, engine::Picture* body, engine::Picture* head,
                  engine::Animator* animator)
      : _avatar(avatar), _backdrop(backdrop), _body(body), _head(head), _animator(animator) {}
  void SetAvatar(int avatar);
  int Avatar() const { return _avatar; }
  // "idle", "throw", "win" or "lose".
  const std::string& Pose() const { return _pose; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Show(const std::string& pose);
  int _avatar;
  engine::Picture* _backdrop;
  engine::Picture* _body;
  engine::Picture* _head;
  engine::Animator* _animator;
  std::size_t _triggersSeen = 0;
  std::string _pose = "idle";
  double _poseStarted = 0.0;
};

// "total 120": the seat's game total, the contract in play included.
class SeatTotal final : public TableWatcher {
 public:
  SeatTotal(int seat, engine::Label* label) : _seat(seat), _label(label) {}

 protected:
  void OnFrame() override;

 private:
  int _seat;
  engine::Label* _label;
  GameSummary _summary;
  bool _written = false;
  int _shown = 0;
};

// Places the active buttons among its object's children in a grid from the top, centred:
// one column in a wide window, two upright; the object itself is placed per orientation
// (anchor, pivot, position) and sized to its rows.
class GridChildren final : public engine::Component {
 public:
  struct Spot {
    glm::vec2 anchor;
    glm::vec2 pivot;
    glm::vec2 position;
  };
  GridChildren(glm::vec2 item, float spacing, float top, Spot wide, Spot upright)
      : _item(item), _spacing(spacing), _top(top), _wide(wide), _upright(upright) {}

 protected:
  void OnFrame() override;

 private:
  glm::vec2 _item;
  float _spacing;
  float _top;
  Spot _wide;
  Spot _upright;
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

// The results table: shown while a contract is being chosen, and from the end of a
// contract until the person taps it or the next contract's first card; each row named after
// its contract, game totals under them, the leaders' column lit.
class ResultsView final : public TableWatcher {
 public:
  struct Parts {
    engine::SceneObject* panel = nullptr;
    std::vector<engine::Label*> cells; // the table's 20 result labels
    std::array<engine::Label*, 5> rows{};
    std::array<engine::Label*, 4> totals{};
    std::array<engine::SceneObject*, 4> highlights{};
  };
  explicit ResultsView(Parts parts) : _parts(std::move(parts)) {}
  // A tap on the table puts it away until the next contract ends.
  void Dismiss() { _dismissed = true; }
  bool IsShown() const;

 protected:
  void OnFrame() override;

 private:
  bool Wanted() const;
  void Place(bool choosing);
  void Fill();
  Parts _parts;
  bool _dismissed = false;
  bool _endSeen = false;
  GameSummary _summary;
};

// A short line over the hand saying why a card was refused ("Follow ♣"), for a few seconds.
class PlayHint final : public TableWatcher {
 public:
  static constexpr double kSeconds = 2.5;
  explicit PlayHint(engine::SceneObject* box, engine::Label* text) : _box(box), _text(text) {}
  // Tells why the local seat may not play the card at this position now; nothing when it may.
  void Refused(int cardIndex);
  const std::string& Shown() const;

 protected:
  void OnFrame() override;

 private:
  engine::SceneObject* _box;
  engine::Label* _text;
  double _until = 0.0;
};

// The trick taken last, on request: a button opens it, a tap on it or the button closes it.
class LastTrickView final : public TableWatcher {
 public:
  struct Parts {
    engine::Button* button = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::Label* title = nullptr;
    std::array<engine::Picture*, 4> faces{};
    std::array<engine::Label*, 4> names{};
  };
  explicit LastTrickView(Parts parts) : _parts(parts) {}
  void Toggle();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  Parts _parts;
  bool _open = false;
};

// The back key at the table asks before leaving; "Leave" goes to the menu, "Stay" (or the
// back key again) closes the question. Online it says the game goes on without you.
class LeaveQuestion final : public TableWatcher {
 public:
  LeaveQuestion(engine::SceneObject* panel, engine::Label* detail) : _panel(panel), _detail(detail) {}
  void Ask();
  void Stay();
  void Leave();
  bool IsAsking() const;

 protected:
  void OnStart() override;

 private:
  engine::SceneObject* _panel;
  engine::Label* _detail;
};

} // namespace trix
