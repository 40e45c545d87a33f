#include "presentation/TableHud.h"

#include <algorithm>
#include <string>

#include "engine/media/Animator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextStyle.h"
#include "presentation/CharacterAssigner.h"
#include "presentation/TableHudViews.h"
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

engine::SceneObject& Node(engine::Scene& scene, std::string name, engine::SceneObject& parent) {
  return scene.CreateObject(std::move(name), &parent);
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

// The local seat's person in its frame, over the avatar's round backdrop: a head on a
// body that gestures like the people at the table.
void LocalCharacter(engine::Scene& scene, engine::SceneObject& face, Player& player, int avatar) {
  engine::SceneObject& body = scene.CreateObject("Body", &face);
  Rect(body).Place({0.5f, 0}, {0.5f, 0}, {0, 2}, {64, 60});
  engine::SceneObject& head = scene.CreateObject("Head", &face);
  Rect(head).Place({0.5f, 1}, {0.5f, 1}, {0, -6}, {44, 49});
  auto& animator = face.GetParent()->AddComponent<engine::Animator>();
  player.Animator = &animator;
  auto& person = face.AddComponent<FramedCharacter>(avatar, face.GetComponent<engine::Picture>(),
                                                    &body.AddComponent<engine::Picture>(),
                                                    &head.AddComponent<engine::Picture>(), &animator);
  player.ShowAvatar = [&person](int skin) { person.SetAvatar(skin); };
}

constexpr float kFrame = 96.0f; // a seat's frame, square

// The glow round the frame of the seat in turn; hidden until its turn.
engine::SceneObject& TurnRing(engine::Scene& scene, engine::SceneObject& hud) {
  engine::SceneObject& ring = scene.CreateObject("TurnRing", &hud);
  Rect(ring).Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kFrame * 0.5f}, glm::vec2(kFrame * 1.3f));
  ring.AddComponent<engine::Picture>("turn_ring");
  ring.SetActive(false);
  return ring;
}

// Another seat's frame shows the same person as the seated character, whichever skin it keeps.
void FollowSkin(Player& player, engine::SceneObject& face, engine::Picture& picture) {
  player.ShowAvatar = [person = std::move(player.ShowAvatar), &picture, &face](int skin) {
    if (person) person(skin);
    face.SetActive(true);
    picture.SetSprite("avatar_" + std::to_string(((skin % art::kAvatarCount) + art::kAvatarCount) % art::kAvatarCount));
  };
}

// The local seat's person sits in its frame as the run's avatar; its backdrop comes from the
// stored avatar, and online the first skin assigned (at the table's start, from the same
// preference) is kept.
void LocalSkins(engine::Scene& scene, engine::SceneObject& face, Player& player) {
  auto& assigner = face.AddComponent<CharacterAssigner>();
  assigner._isRandomSkin = false;
  assigner._isAssignFromPrefs = true;
  for (int a = 0; a < art::kAvatarCount; ++a) {
    assigner._sprites.push_back("backdrop_" + std::to_string(a));
    engine::SceneObject& choice = scene.CreateObject("Skin" + std::to_string(a), &face);
    choice.SetActive(false); // shown, and so announced, only when kept
    choice.AddComponent<SkinChoice>(a, &player);
    assigner._skins.emplace_back(&choice);
  }
  player.SkinAssigner = [&assigner](int skin) { assigner.AssignSkin(skin); };
}

// The seat's portrait inside the frame: the avatar, or for the local seat its backdrop with
// the person in it.
engine::Picture& Portrait(engine::Scene& scene, engine::SceneObject& hud, Player& player, int seat, int avatar) {
  engine::SceneObject& face = scene.CreateObject("Avatar", &hud);
  Rect(face).Place({0.5f, 1}, {0.5f, 1}, {0, -4}, glm::vec2(kFrame - 8));
  const bool local = !player.SkinAssigner;
  auto& picture = face.AddComponent<engine::Picture>((local ? "backdrop_" : "avatar_") + std::to_string(avatar));
  if (local) LocalCharacter(scene, face, player, avatar);
  // Online another seat's frame stays empty until the match names its player.
  if (GameConstatnts::IsNetwork && seat != 0) face.SetActive(false);
  if (local) {
    LocalSkins(scene, face, player);
  } else {
    FollowSkin(player, face, picture);
  }
  return picture;
}

// A seat whose player is away (the computer holds it) shows a dimmed portrait.
void DimWhenAway(Player& player, engine::Picture& portrait) {
  player.AwayShower = [&portrait](bool away) {
    portrait.SetColor(away ? engine::Color{0.35f, 0.35f, 0.38f, 0.6f} : engine::Color::White());
  };
}

void GoldFrame(engine::Scene& scene, engine::SceneObject& hud) {
  engine::SceneObject& frame = scene.CreateObject("Frame", &hud);
  Rect(frame).Place({0.5f, 1}, {0.5f, 1}, {0, 0}, glm::vec2(kFrame));
  frame.AddComponent<engine::Picture>("frame");
}

// The round's chooser wears a crown over its frame, with a word for it.
void ChooserCrown(engine::Scene& scene, engine::SceneObject& hud, Player& player) {
  engine::SceneObject& crown = scene.CreateObject("ChooserMark", &hud);
  Rect(crown).Place({0.5f, 1}, {0.5f, 0.5f}, {-kFrame * 0.42f, -6}, {52, 39});
  crown.AddComponent<engine::Picture>("crown");
  engine::SceneObject& caption = scene.CreateObject("ChooserText", &crown);
  Rect(caption).Place({0.5f, 0.5f}, {0.5f, 1}, {kFrame * 0.42f, -kFrame - 96}, {170, 22});
  Style(caption, 15.0f, TextAlign::Left, true);
  player.ChooserText = &caption.AddComponent<engine::Label>("");
  player.ChooserText->SetColor(ui::kGold);
  crown.SetActive(player.IsChooser);
  player.ChooserMark = &crown;
}

// The seat's name under its frame, its contract score under that on the right.
void PlaceNameAndScore(Player& player) {
  if (player.NameText) {
    engine::SceneObject& name = player.NameText->GetObject();
    Rect(name).Place({0.5f, 1}, {0.5f, 1}, {0, -kFrame - 2}, {196, 30});
    Style(name, 22.0f, TextAlign::Center, true);
  }
  if (player.ScoreText) {
    engine::SceneObject& score = player.ScoreText->GetObject();
    Rect(score).Place({0.5f, 1}, {1, 1}, {-10, -kFrame - 32}, {76, 30});
    Style(score, 24.0f, TextAlign::Right);
    player.ScoreText->SetColor(ui::kGold);
  }
}

// The game total left of the contract score.
void GameTotal(engine::Scene& scene, engine::SceneObject& hud, int seat) {
  engine::SceneObject& total = scene.CreateObject("TotalLabel", &hud);
  Rect(total).Place({0.5f, 1}, {0, 1}, {-4, -kFrame - 34}, {100, 30});
  Style(total, 19.0f, TextAlign::Left);
  auto& totalLabel = total.AddComponent<engine::Label>("total 0");
  totalLabel.SetColor(ui::kMuted);
  hud.AddComponent<SeatTotal>(seat, &totalLabel);
}

// The doubling markers in a row under the score.
void PlaceDoublingMarkers(Player& player) {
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

// The seat's frame: avatar, gold ring, the glow of its turn, the chooser's crown; name,
// contract score and game total beneath, then the doubling markers. Made in drawing order.
void SeatFrame(engine::Scene& scene, engine::SceneObject& hud, Player& player, int seat, int avatar) {
  engine::SceneObject& ring = TurnRing(scene, hud);
  DimWhenAway(player, Portrait(scene, hud, player, seat, avatar));
  GoldFrame(scene, hud);
  hud.AddComponent<SeatTurnRing>(seat, &ring);
  ChooserCrown(scene, hud, player);
  PlaceNameAndScore(player);
  GameTotal(scene, hud, seat);
  PlaceDoublingMarkers(player);
}

void LayOutSeats(engine::Scene& scene, TableSceneReferences& refs) {
  // Seats: left, top and right frames at the window's edges, next to their people; the local
  // seat at the top left. The top seat's frame stands right of its person, so the panels in
  // the middle of the table never cover a frame.
  struct Spot {
    glm::vec2 anchor;
    glm::vec2 position;
  };
  static constexpr glm::vec2 kBox{170, 200};
  static constexpr std::array<Spot, 4> kSpots{{
      {{0, 1}, {105, -24}},    // seat 0, top left
      {{1, 0.64f}, {-105, 0}}, // seat 1, right
      {{0.5f, 1}, {250, -24}}, // seat 2, top, beside its person
      {{0, 0.64f}, {105, 0}},  // seat 3, left
  }};
  // Upright, the top seat's frame goes to the right corner, clear of the local one, and the
  // side seats' frames rise above their people.
  static constexpr std::array<Spot, 4> kUpright{
      {{{0, 1}, {105, -24}}, {{1, 0.76f}, {-105, 0}}, {{1, 1}, {-105, -24}}, {{0, 0.76f}, {105, 0}}}};
  for (std::size_t seat = 0; seat < refs.players.size() && seat < kSpots.size(); ++seat) {
    Player& player = *refs.players[seat];
    engine::SceneObject* hud = player.NameText ? player.NameText->GetObject().GetParent() : nullptr;
    if (!hud) continue;
    if (seat == 0) {
      // Not under the table's canvas (the table switches it on and off): a canvas of its own.
      Rect(*hud);
      hud->AddComponent<engine::Canvas>().SetSortingOrder(1);
      engine::SceneObject& box = scene.CreateObject("Box", hud);
      Rect(box).Place(kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, kBox);
      for (engine::SceneObject* child : engine::SceneObject::Children(hud->GetChildren())) {
        if (child != &box) child->SetParent(&box, false);
      }
      hud = &box;
    } else {
      Rect(*hud).Place(kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, kBox);
      hud->AddComponent<engine::Responsive>(
          engine::Responsive::Placement{kSpots[seat].anchor, {0.5f, 1}, kSpots[seat].position, kBox},
          engine::Responsive::Placement{kUpright[seat].anchor, {0.5f, 1}, kUpright[seat].position, kBox});
    }
    const int avatar = seat == 0 ? GameConstatnts::AvatarDebugIndex
                                 : (GameConstatnts::AvatarDebugIndex + static_cast<int>(seat)) % art::kAvatarCount;
    SeatFrame(scene, *hud, player, static_cast<int>(seat), avatar);
  }
}

void LayOutContractPanel(engine::Scene& scene, TableSceneReferences& refs) {
  engine::SceneObject* kingdoms = refs.kingdomsParent;
  if (!kingdoms) return;
  // Left of the results when wide; under the side seats' frames, in two columns, upright.
  Rect(*kingdoms).Place({0.5f, 0.5f}, {1, 0.5f}, {-40, -15}, {340, 394});
  kingdoms->AddComponent<engine::Picture>("panel").SetColor(ui::kPanelColor);
  engine::SceneObject& title = scene.CreateObject("Title", kingdoms);
  Rect(title).Place({0.5f, 1}, {0.5f, 1}, {0, -10}, {340, 44});
  title.AddComponent<engine::Label>("Choose a contract").SetColor(ui::kGold);
  Style(title, 28.0f, TextAlign::Center, true);
  for (engine::Button* button :
       {refs.kingdomKingHearts, refs.kingdomQueens, refs.kingdomLatches, refs.kingdomDiamond, refs.kingdomsTrix}) {
    if (!button) continue;
    StyleButton(*button, {300, 54}, 26.0f);
    TintFace(*button, "button", ui::kButtonColor);
  }
  kingdoms->AddComponent<GridChildren>(glm::vec2{300, 54}, 10.0f, 64.0f,
                                       GridChildren::Spot{{0.5f, 0.5f}, {1, 0.5f}, {-40, -15}},
                                       GridChildren::Spot{{0.5f, 1}, {0.5f, 1}, {0, -580}});
}

void LayOutDoublesDialog(engine::Scene& scene, TableSceneReferences& refs) {
  engine::SceneObject* doubles = refs.doublesParent;
  if (!doubles) return;
  // The penalty cards as card faces to pick, then OK or Cancel; upright under the side frames.
  Rect(*doubles);
  doubles->AddComponent<engine::Responsive>(
      engine::Responsive::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {640, 340}},
      engine::Responsive::Placement{{0.5f, 1}, {0.5f, 1}, {0, -520}, {640, 340}});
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
void LayOutResults(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs) {
  engine::SceneObject* results = canvas.FindChild("Results");
  if (!results) return;
  constexpr float kColumn = 90.0f;
  constexpr float kRow = 32.0f;
  constexpr float kLeft = 156.0f;
  const glm::vec2 size{kLeft + 4 * kColumn + 14, 64 + 7 * kRow};
  Rect(*results).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -15}, size);
  results->AddComponent<engine::Picture>("panel").SetColor(ui::kPanelColor);
  // A tap puts the table away.
  results->AddComponent<engine::Button>();
  auto cell = [&](engine::SceneObject& object, int column, int row, float textSize, bool bold) {
    Rect(object).Place({0, 1}, {0, 1},
                       {kLeft + kColumn * static_cast<float>(column), -14 - kRow * static_cast<float>(row)},
                       {kColumn, kRow});
    Style(object, textSize, TextAlign::Center, bold);
  };
  ResultsView::Parts parts;
  parts.panel = results;
  parts.cells = refs.roundTexts;
  for (int seat = 0; seat < 4; ++seat) {
    engine::SceneObject& lit = scene.CreateObject("Winner" + std::to_string(seat), results);
    Rect(lit).Place({0, 1}, {0, 1}, {kLeft + kColumn * static_cast<float>(seat), -8}, {kColumn, kRow * 7 + 12});
    lit.AddComponent<engine::Picture>("white").SetColor({0.88f, 0.69f, 0.29f, 0.25f});
    lit.SetActive(false);
    parts.highlights[static_cast<std::size_t>(seat)] = &lit;
    engine::SceneObject& head = scene.CreateObject("Seat" + std::to_string(seat), results);
    cell(head, seat, 0, 16.0f, true);
    const Player* player = static_cast<std::size_t>(seat) < refs.players.size()
                               ? refs.players[static_cast<std::size_t>(seat)].get()
                               : nullptr;
    engine::Label& heading = head.AddComponent<engine::Label>(player ? player->Name : "");
    heading.SetColor(ui::kGold);
    refs.resultHeaders[static_cast<std::size_t>(seat)] = &heading;
  }
  for (int row = 0; row < 5; ++row) {
    engine::SceneObject& title = scene.CreateObject("Row" + std::to_string(row), results);
    Rect(title).Place({0, 1}, {0, 1}, {14, -14 - kRow * static_cast<float>(row + 1)}, {kLeft - 16, kRow});
    Style(title, 18.0f, TextAlign::Left);
    parts.rows[static_cast<std::size_t>(row)] = &title.AddComponent<engine::Label>("");
  }
  for (std::size_t i = 0; i < refs.roundTexts.size(); ++i) {
    cell(refs.roundTexts[i]->GetObject(), static_cast<int>(i % 4), static_cast<int>(i / 4) + 1, 20.0f, false);
  }
  engine::SceneObject& totalTitle = scene.CreateObject("TotalTitle", results);
  Rect(totalTitle).Place({0, 1}, {0, 1}, {14, -14 - kRow * 6}, {kLeft - 16, kRow});
  Style(totalTitle, 20.0f, TextAlign::Left, true);
  totalTitle.AddComponent<engine::Label>("Game total").SetColor(ui::kGold);
  for (int seat = 0; seat < 4; ++seat) {
    engine::SceneObject& total = scene.CreateObject("Total" + std::to_string(seat), results);
    cell(total, seat, 6, 22.0f, true);
    parts.totals[static_cast<std::size_t>(seat)] = &total.AddComponent<engine::Label>("0");
  }
  engine::SceneObject& view = scene.CreateObject("ResultsView", &canvas);
  ResultsView& shown = view.AddComponent<ResultsView>(std::move(parts));
  results->GetComponent<engine::Button>()->AddListener([&shown] { shown.Dismiss(); });
}

// Over the hand: why a card was refused; beside it, the button of the last trick.
void LayOutHintAndLastTrick(engine::Scene& scene, engine::SceneObject& canvas) {
  engine::Picture& box = ui::MakePicture(scene, "PlayHint", canvas, "panel", ui::kPanelColor);
  Rect(box.GetObject()).Place({0.5f, 0}, {0.5f, 0}, {0, 196}, {460, 48});
  engine::Label& text = ui::MakeLabel(scene, "Text", box.GetObject(), "", 26.0f);
  text.SetColor(ui::kGold);
  Rect(text.GetObject()).Fill({12, 0}, {12, 0});
  box.GetObject().SetActive(false);
  Node(scene, "PlayHintView", canvas).AddComponent<PlayHint>(&box.GetObject(), &text);

  LastTrickView::Parts parts;
  parts.button = &ui::MakeButton(scene, "LastTrickButton", canvas, "Last trick", 22.0f);
  Rect(parts.button->GetObject()).Place({1, 0}, {1, 0}, {-16, 196}, {160, 48});
  engine::Picture& panel = ui::MakePanel(scene, "LastTrick", canvas);
  panel.GetObject().AddComponent<engine::Button>();
  Rect(panel.GetObject()).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 270});
  parts.panel = &panel.GetObject();
  parts.title = &ui::MakeLabel(scene, "Title", panel.GetObject(), "Last trick", 24.0f);
  parts.title->SetColor(ui::kGold);
  Rect(parts.title->GetObject()).Place({0.5f, 1}, {0.5f, 1}, {0, -10}, {500, 36});
  for (std::size_t i = 0; i < 4; ++i) {
    const float x = -180.0f + 120.0f * static_cast<float>(i);
    parts.faces[i] = &ui::MakePicture(scene, "Card" + std::to_string(i), panel.GetObject(), "card_S2");
    Rect(parts.faces[i]->GetObject()).Place({0.5f, 1}, {0.5f, 1}, {x, -54}, {100, 140});
    parts.names[i] = &ui::MakeLabel(scene, "Name" + std::to_string(i), panel.GetObject(), "", 16.0f);
    Rect(parts.names[i]->GetObject()).Place({0.5f, 1}, {0.5f, 1}, {x, -200}, {118, 26});
  }
  panel.GetObject().SetActive(false);
  Node(scene, "LastTrickView", canvas).AddComponent<LastTrickView>(parts);
}

// The question the back key asks, over everything at the table.
void LayOutLeaveQuestion(engine::Scene& scene) {
  engine::SceneObject& root = ui::MakeCanvas(scene, "LeaveCanvas", 5);
  engine::Picture& panel = ui::MakePanel(scene, "LeaveQuestion", root);
  Rect(panel.GetObject()).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 250});
  engine::Label& title = ui::MakeLabel(scene, "Title", panel.GetObject(), "Leave this game?", 32.0f);
  title.SetColor(ui::kGold);
  Rect(title.GetObject()).Place({0.5f, 1}, {0.5f, 1}, {0, -18}, {520, 44});
  engine::Label& detail = ui::MakeLabel(scene, "Detail", panel.GetObject(), "", 22.0f);
  Rect(detail.GetObject()).Place({0.5f, 1}, {0.5f, 1}, {0, -72}, {520, 60});
  engine::Button& leave = ui::MakeButton(scene, "LeaveButton", panel.GetObject(), "Leave", 26.0f);
  Rect(leave.GetObject()).Place({0.5f, 0}, {0.5f, 0}, {-120, 22}, {200, 58});
  leave.GetObject().GetComponent<engine::Picture>()->SetColor({0.45f, 0.2f, 0.2f, 1.0f});
  engine::Button& stay = ui::MakeButton(scene, "StayButton", panel.GetObject(), "Stay", 26.0f);
  Rect(stay.GetObject()).Place({0.5f, 0}, {0.5f, 0}, {120, 22}, {200, 58});
  panel.GetObject().SetActive(false);
  LeaveQuestion& question =
      Node(scene, "LeaveQuestionView", root).AddComponent<LeaveQuestion>(&panel.GetObject(), &detail);
  leave.AddListener([&question] { question.Leave(); });
  stay.AddListener([&question] { question.Stay(); });
}

} // namespace

void LayOutTableInterface(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs) {
  Rect(canvas);
  canvas.AddComponent<engine::Canvas>();
  if (engine::SceneObject* seatsHud = canvas.FindChild("SeatsHud")) Rect(*seatsHud).Fill();
  LayOutSeats(scene, refs);
  if (refs.faderCanvas) {
    Rect(*refs.faderCanvas).Fill();
    // Seen through: the fade must not take presses meant for the table.
    refs.faderCanvas->AddComponent<engine::DisplayGroup>().SetBlocksPointer(false);
  }
  if (refs.kingdomText) {
    engine::SceneObject& text = refs.kingdomText->GetObject();
    Rect(text).Place({0.5f, 1}, {0.5f, 1}, {0, -14}, {320, 44});
    Style(text, 32.0f, TextAlign::Center, true);
    refs.kingdomText->SetColor(ui::kGold);
  }
  LayOutContractPanel(scene, refs);
  LayOutDoublesDialog(scene, refs);
  LayOutResults(scene, canvas, refs);
  LayOutHintAndLastTrick(scene, canvas);
  LayOutLeaveQuestion(scene);
}

} // namespace trix
