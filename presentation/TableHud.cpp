#include "presentation/TableHud.h"

#include <algorithm>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextStyle.h"
#include "presentation/Widgets.h"
#include "presentation/art/AvatarArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"

namespace trix {
namespace {

using engine::RectTransform;
using engine::TextAlign;

RectTransform& Rect(engine::SceneObject& object) {
  if (RectTransform* rect = object.GetComponent<RectTransform>()) return *rect;
  return object.AddComponent<RectTransform>();
}

void Style(engine::SceneObject& object, float size, TextAlign align = TextAlign::Center, bool bold = false) {
  if (engine::TextStyle* style = object.GetComponent<engine::TextStyle>()) {
    style->Size = size;
    style->Align = align;
    style->Bold = bold;
  } else {
    object.AddComponent<engine::TextStyle>(size, align, bold);
  }
}

std::string Caption(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// A button built by the table: its face picture and caption fill it.
void StyleButton(engine::Button& button, glm::vec2 size, float textSize) {
  engine::SceneObject& object = button.GetObject();
  Rect(object).SetSizeDelta(size);
  if (engine::SceneObject* face = object.FindChild("Picture")) {
    Rect(*face).Fill();
    if (auto* picture = face->GetComponent<engine::Picture>()) picture->SetColor(engine::Color::White());
  }
  if (engine::SceneObject* caption = object.FindChild("Label")) {
    Rect(*caption).Fill({8, 0}, {8, 0});
    Style(*caption, textSize, TextAlign::Center, true);
    if (auto* label = caption->GetComponent<engine::Label>()) label->SetText(Caption(label->Text()));
  }
}

void TintFace(engine::Button& button, const std::string& sprite, engine::Color colour) {
  if (engine::SceneObject* face = button.GetObject().FindChild("Picture")) {
    if (auto* picture = face->GetComponent<engine::Picture>()) {
      picture->SetSprite(sprite);
      picture->SetColor(colour);
    }
  }
}

// The seat's frame: avatar, gold ring, the glow of its turn; name and score beneath.
void SeatFrame(engine::Scene& scene, engine::SceneObject& hud, Player& player, int seat, int avatar) {
  constexpr float kFrame = 96.0f;
  engine::SceneObject& ring = scene.CreateObject("TurnRing", &hud);
  Rect(ring).Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kFrame * 0.5f}, glm::vec2(kFrame * 1.3f));
  ring.AddComponent<engine::Picture>("turn_ring");
  ring.SetActive(false);
  engine::SceneObject& face = scene.CreateObject("Avatar", &hud);
  Rect(face).Place({0.5f, 1}, {0.5f, 1}, {0, -4}, glm::vec2(kFrame - 8));
  auto& picture = face.AddComponent<engine::Picture>("avatar_" + std::to_string(avatar));
  // Online the match gives each seat its player's avatar: the frame shows the same person as
  // the seated character.
  player.SkinAssigner = [character = std::move(player.SkinAssigner), &picture](int skin) {
    if (character) character(skin);
    picture.SetSprite("avatar_" + std::to_string(((skin % art::kAvatarCount) + art::kAvatarCount) % art::kAvatarCount));
  };
  engine::SceneObject& frame = scene.CreateObject("Frame", &hud);
  Rect(frame).Place({0.5f, 1}, {0.5f, 1}, {0, 0}, glm::vec2(kFrame));
  frame.AddComponent<engine::Picture>("frame");
  hud.AddComponent<SeatTurnRing>(seat, &ring);
  if (player.NameText) {
    engine::SceneObject& name = player.NameText->GetObject();
    Rect(name).Place({0.5f, 1}, {0.5f, 1}, {0, -kFrame - 2}, {196, 30});
    Style(name, 22.0f, TextAlign::Center, true);
  }
  if (player.ScoreText) {
    engine::SceneObject& score = player.ScoreText->GetObject();
    Rect(score).Place({0.5f, 1}, {0.5f, 1}, {0, -kFrame - 32}, {200, 30});
    Style(score, 24.0f);
    player.ScoreText->SetColor(ui::kGold);
  }
  // Doubling markers in a row under the score.
  float x = -60.0f;
  if (engine::SceneObject* king = player.KingHeartsDoubleMarker()) {
    Rect(*king).Place({0.5f, 1}, {0.5f, 1}, {x, -kFrame - 64}, {30, 30});
  }
  for (int q = 0; q < 4; ++q) {
    x += 30.0f;
    if (engine::SceneObject* queen = player.QueenDoubleMarker(q)) {
      Rect(*queen).Place({0.5f, 1}, {0.5f, 1}, {x, -kFrame - 64}, {30, 30});
    }
  }
}

} // namespace

void LayOutTableInterface(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs) {
  Rect(canvas);
  canvas.AddComponent<engine::Canvas>();
  engine::SceneObject* seatsHud = canvas.FindChild("SeatsHud");
  if (seatsHud) Rect(*seatsHud).Fill();

  // Seats: left, top and right frames at the window's edges, next to their people; the local
  // seat at the top left.
  struct Spot {
    glm::vec2 anchor;
    glm::vec2 position;
  };
  static constexpr std::array<Spot, 4> kSpots{{
      {{0, 1}, {105, -24}},     // seat 0, top left
      {{1, 0.64f}, {-105, 0}},  // seat 1, right
      {{0.5f, 1}, {-250, -24}}, // seat 2, top, beside its person
      {{0, 0.64f}, {105, 0}},   // seat 3, left
  }};
  for (std::size_t seat = 0; seat < refs.players.size() && seat < kSpots.size(); ++seat) {
    Player& player = *refs.players[seat];
    engine::SceneObject* hud = player.NameText ? player.NameText->GetObject().GetParent() : nullptr;
    if (!hud) continue;
    if (seat == 0) {
      // Not under the table's canvas (the table switches it on and off): a canvas of its own.
      Rect(*hud);
      hud->AddComponent<engine::Canvas>().SetSortingOrder(1);
      engine::SceneObject& box = scene.CreateObject("Box", hud);
      Rect(box).Place(kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, {170, 200});
      for (engine::SceneObject* child : std::vector<engine::SceneObject*>(hud->GetChildren())) {
        if (child != &box) child->SetParent(&box, false);
      }
      hud = &box;
    } else {
      Rect(*hud).Place(kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, {170, 200});
      // Upright, the top seat's frame goes to the right corner, clear of the local one, and
      // the side seats' frames rise above their people.
      static constexpr std::array<Spot, 4> kUpright{
          {{{0, 1}, {105, -24}}, {{1, 0.76f}, {-105, 0}}, {{1, 1}, {-105, -24}}, {{0, 0.76f}, {105, 0}}}};
      hud->AddComponent<engine::Responsive>(
          engine::Responsive::Placement{kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, {170, 200}},
          engine::Responsive::Placement{kUpright[seat].anchor, {0.5f, 1}, kUpright[seat].position, {170, 200}});
    }
    const int avatar = seat == 0 ? GameConstatnts::AvatarDebugIndex
                                 : (GameConstatnts::AvatarDebugIndex + static_cast<int>(seat)) % art::kAvatarCount;
    SeatFrame(scene, *hud, player, static_cast<int>(seat), avatar);
  }

  if (refs.faderCanvas) {
    Rect(*refs.faderCanvas).Fill();
    // Seen through: the fade must not take presses meant for the table.
    refs.faderCanvas->AddComponent<engine::DisplayGroup>().SetBlocksPointer(false);
  }

  if (refs.kingdomText) {
    engine::SceneObject& text = refs.kingdomText->GetObject();
    Rect(text).Place({0.5f, 1}, {0.5f, 1}, {0, -14}, {360, 44});
    Style(text, 32.0f, TextAlign::Center, true);
    refs.kingdomText->SetColor(ui::kGold);
  }

  // The contract panel: a title and the contracts still to choose.
  if (engine::SceneObject* kingdoms = refs.kingdomsParent) {
    Rect(*kingdoms).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 40}, {440, 440});
    // Side by side with the results when wide; above them when upright.
    kingdoms->AddComponent<engine::Responsive>(
        engine::Responsive::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 40}, {440, 440}},
        engine::Responsive::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 250}, {440, 440}});
    kingdoms->AddComponent<engine::Picture>("panel").SetColor(ui::kPanelColor);
    engine::SceneObject& title = scene.CreateObject("Title", kingdoms);
    Rect(title).Place({0.5f, 1}, {0.5f, 1}, {0, -12}, {400, 48});
    title.AddComponent<engine::Label>("Choose a contract").SetColor(ui::kGold);
    Style(title, 30.0f, TextAlign::Center, true);
    for (engine::Button* button :
         {refs.kingdomKingHearts, refs.kingdomQueens, refs.kingdomLatches, refs.kingdomDiamond, refs.kingdomsTrix}) {
      if (!button) continue;
      StyleButton(*button, {380, 60}, 28.0f);
      TintFace(*button, "button", ui::kButtonColor);
    }
    kingdoms->AddComponent<StackChildren>(60.0f, 12.0f, 72.0f);
  }

  // The doubling dialog: the penalty cards as card faces to pick, then OK or Cancel.
  if (engine::SceneObject* doubles = refs.doublesParent) {
    Rect(*doubles).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {640, 340});
    doubles->AddComponent<engine::Picture>("panel").SetColor(ui::kPanelColor);
    engine::SceneObject& title = scene.CreateObject("Title", doubles);
    Rect(title).Place({0.5f, 1}, {0.5f, 1}, {0, -12}, {600, 44});
    title.AddComponent<engine::Label>("Double your penalty cards?").SetColor(ui::kGold);
    Style(title, 28.0f, TextAlign::Center, true);
    std::vector<engine::Button*> picks{refs.kingHeartsDouble};
    for (engine::Button* queen : refs.queensDoubles) picks.push_back(queen);
    static constexpr std::array<const char*, 5> kFaces{"card_H13", "card_S12", "card_H12", "card_D12", "card_T12"};
    for (std::size_t i = 0; i < picks.size(); ++i) {
      if (!picks[i]) continue;
      engine::SceneObject& object = picks[i]->GetObject();
      Rect(object).Place({0.5f, 1}, {0.5f, 1}, {-236.0f + 118.0f * static_cast<float>(i), -64}, {100, 140});
      if (engine::SceneObject* face = object.FindChild("Picture")) {
        Rect(*face).Fill();
        face->GetComponent<engine::Picture>()->SetSprite(kFaces[i]);
      }
      // The card shows what it is; the caption would only cover it.
      if (engine::SceneObject* caption = object.FindChild("Label")) caption->SetActive(false);
    }
    std::vector<engine::SceneObject*> row;
    for (engine::Button* pick : picks) {
      if (pick) row.push_back(&pick->GetObject());
    }
    doubles->AddComponent<CentredRow>(std::move(row), 100.0f, 18.0f, -64.0f);
    if (refs.submitDoubles) {
      StyleButton(*refs.submitDoubles, {220, 60}, 28.0f);
      Rect(refs.submitDoubles->GetObject()).Place({0.5f, 0}, {0.5f, 0}, {-120, 20}, {220, 60});
      TintFace(*refs.submitDoubles, "button", ui::kButtonColor);
    }
    if (refs.cancelDoubles) {
      StyleButton(*refs.cancelDoubles, {220, 60}, 28.0f);
      Rect(refs.cancelDoubles->GetObject()).Place({0.5f, 0}, {0.5f, 0}, {120, 20}, {220, 60});
      TintFace(*refs.cancelDoubles, "button", {0.45f, 0.2f, 0.2f, 1.0f});
    }
  }

  // The results table: a column per seat, a row per contract of the round, totals in bold.
  engine::SceneObject* results = canvas.FindChild("Results");
  if (results) {
    constexpr float kColumn = 104.0f;
    constexpr float kRow = 34.0f;
    constexpr float kLeft = 130.0f;
    const glm::vec2 size{kLeft + 4 * kColumn + 16, 60 + 7 * kRow};
    Rect(*results).Place({1, 0.5f}, {1, 0.5f}, {-16, 40}, size);
    results->AddComponent<engine::Picture>("panel").SetColor(ui::kPanelColor);
    auto cell = [&](engine::SceneObject& object, int column, int row, float size, bool bold) {
      Rect(object).Place({0, 1}, {0, 1},
                         {kLeft + kColumn * static_cast<float>(column), -14 - kRow * static_cast<float>(row)},
                         {kColumn, kRow});
      Style(object, size, TextAlign::Center, bold);
    };
    std::array<engine::SceneObject*, 4> highlights{};
    for (int seat = 0; seat < 4; ++seat) {
      engine::SceneObject& lit = scene.CreateObject("Winner" + std::to_string(seat), results);
      Rect(lit).Place({0, 1}, {0, 1}, {kLeft + kColumn * static_cast<float>(seat), -8}, {kColumn, kRow * 7 + 12});
      lit.AddComponent<engine::Picture>("white").SetColor({0.88f, 0.69f, 0.29f, 0.25f});
      lit.SetActive(false);
      highlights[static_cast<std::size_t>(seat)] = &lit;
      engine::SceneObject& head = scene.CreateObject("Seat" + std::to_string(seat), results);
      cell(head, seat, 0, 20.0f, true);
      const Player* player = static_cast<std::size_t>(seat) < refs.players.size()
                                 ? refs.players[static_cast<std::size_t>(seat)].get()
                                 : nullptr;
      engine::Label& heading = head.AddComponent<engine::Label>(player ? player->Name : "");
      heading.SetColor(ui::kGold);
      refs.resultHeaders[static_cast<std::size_t>(seat)] = &heading;
    }
    static constexpr std::array<const char*, 5> kRows{"1", "2", "3", "4", "5"};
    for (int row = 0; row < 5; ++row) {
      engine::SceneObject& title = scene.CreateObject("Row" + std::to_string(row), results);
      Rect(title).Place({0, 1}, {0, 1}, {16, -14 - kRow * static_cast<float>(row + 1)}, {kLeft - 20, kRow});
      Style(title, 20.0f, TextAlign::Left);
      title.AddComponent<engine::Label>(std::string("Contract ") + kRows[static_cast<std::size_t>(row)])
          .SetColor(ui::kMuted);
    }
    for (std::size_t i = 0; i < refs.roundTexts.size(); ++i) {
      cell(refs.roundTexts[i]->GetObject(), static_cast<int>(i % 4), static_cast<int>(i / 4) + 1, 22.0f, false);
    }
    std::array<engine::Label*, 4> totals{};
    engine::SceneObject& totalTitle = scene.CreateObject("TotalTitle", results);
    Rect(totalTitle).Place({0, 1}, {0, 1}, {16, -14 - kRow * 6}, {kLeft - 20, kRow});
    Style(totalTitle, 22.0f, TextAlign::Left, true);
    totalTitle.AddComponent<engine::Label>("Total").SetColor(ui::kGold);
    for (int seat = 0; seat < 4; ++seat) {
      engine::SceneObject& total = scene.CreateObject("Total" + std::to_string(seat), results);
      cell(total, seat, 6, 24.0f, true);
      totals[static_cast<std::size_t>(seat)] = &total.AddComponent<engine::Label>("0");
    }
    engine::SceneObject& view = scene.CreateObject("ResultsView", &canvas);
    view.AddComponent<ResultsView>(results, refs.roundTexts, totals, highlights);
  }
}

// --- SeatTurnRing ---

void SeatTurnRing::OnStart() {
  if (engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag))
    _table = object->GetComponent<GameManager>();
}

void SeatTurnRing::OnFrame() {
  if (!_table || !_ring) return;
  const bool lit = _table->IsGameStarted() && !_table->HasEnded() && _table->CardLogic() &&
                   _table->CardLogic()->KingdomType != KingdomType::None && _table->PlayerTurn() == _seat;
  if (_ring->IsActiveSelf() != lit) _ring->SetActive(lit);
}

// --- StackChildren ---

void StackChildren::OnFrame() {
  float y = -_top;
  for (engine::SceneObject* child : GetObject().GetChildren()) {
    if (!child->IsActiveSelf() || !child->GetComponent<engine::Button>()) continue;
    if (RectTransform* rect = child->GetComponent<RectTransform>()) {
      rect->SetAnchor({0.5f, 1}).SetPivot({0.5f, 1}).SetAnchoredPosition({0, y});
    }
    y -= _itemHeight + _spacing;
  }
}

// --- CentredRow ---

void CentredRow::OnFrame() {
  int shown = 0;
  for (engine::SceneObject* item : _items) shown += item->IsActiveSelf() ? 1 : 0;
  float x = -(static_cast<float>(shown) * _itemWidth + static_cast<float>(std::max(0, shown - 1)) * _spacing) * 0.5f +
            _itemWidth * 0.5f;
  for (engine::SceneObject* item : _items) {
    if (!item->IsActiveSelf()) continue;
    if (RectTransform* rect = item->GetComponent<RectTransform>()) {
      rect->SetAnchor({0.5f, 1}).SetPivot({0.5f, 1}).SetAnchoredPosition({x, _y});
    }
    x += _itemWidth + _spacing;
  }
}

// --- ResultsView ---

void ResultsView::OnStart() {
  if (engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag))
    _table = object->GetComponent<GameManager>();
}

void ResultsView::OnFrame() {
  if (!_panel) return;
  const bool choosing = _table && _table->KingdomsPanel() && _table->KingdomsPanel()->IsActiveInHierarchy();
  const bool shown = _table && (choosing || _table->HasEnded());
  if (_panel->IsActiveSelf() != shown) _panel->SetActive(shown);
  if (!shown) return;
  // Beside the contract panel while choosing; over the empty cloth once the contract is over,
  // clear of the people cheering; under the contract panel in an upright window.
  if (RectTransform* rect = _panel->GetComponent<RectTransform>()) {
    const engine::Screen& screen = engine::Screen::Of(GetWorld());
    const glm::vec2 size = rect->SizeDelta();
    if (screen.Height() > screen.Width()) {
      rect->Place({0.5f, 0.5f}, {0.5f, 1}, {0, -30}, size);
    } else if (choosing) {
      rect->Place({1, 0.5f}, {1, 0.5f}, {-16, 40}, size);
    } else {
      rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, size);
    }
  }
  std::array<int, 4> sums{};
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    if (!_cells[i]) continue;
    sums[i % 4] += std::atoi(_cells[i]->Text().c_str());
  }
  const int best = *std::max_element(sums.begin(), sums.end());
  const bool any = std::any_of(sums.begin(), sums.end(), [](int s) { return s != 0; });
  for (std::size_t seat = 0; seat < 4; ++seat) {
    if (_totals[seat]) {
      const std::string text = std::to_string(sums[seat]);
      if (_totals[seat]->Text() != text) _totals[seat]->SetText(text);
    }
    if (_highlights[seat]) {
      const bool lit = any && sums[seat] == best;
      if (_highlights[seat]->IsActiveSelf() != lit) _highlights[seat]->SetActive(lit);
    }
  }
}

} // namespace trix
