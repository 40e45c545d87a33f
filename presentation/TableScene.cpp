#include "presentation/TableScene.h"

#include <array>
#include <memory>

#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Quality.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/media/Tween.h"
#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "presentation/Card.h"
#include "presentation/CharacterAssigner.h"
#include "presentation/ComputerStandIn.h"
#include "presentation/OnClickScript.h"
#include "presentation/TableHud.h"
#include "presentation/TableView.h"
#include "presentation/TerminalSeat.h"
#include "presentation/art/AvatarArt.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "table/GameInitialization.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/SceneNames.h"
#include "table/StaticAnchor.h"

namespace trix {
namespace {

constexpr int kSeats = 4;
constexpr int kCardsPerSeat = GameManager::kCardsPerSeat;
constexpr glm::vec2 kCardSize{0.4f, 0.6f};
constexpr float kHandSpacing = 0.42f; // wider than a card, so a tap hits one card only
constexpr glm::vec3 kCameraPosition{0.0f, 4.6f, -6.3f};
constexpr glm::vec3 kCameraAngles{35.0f, 0.0f, 0.0f}; // looking down at the table
constexpr glm::vec3 kFlat{90.0f, 0.0f, 0.0f};         // a card lying face up
// The layout leans towards the player, so its columns read from the seat.
constexpr glm::vec3 kTrixTilt{58.0f, 0.0f, 0.0f};
constexpr glm::vec3 kHandInCamera{0.0f, -1.3f, 3.0f}; // refitted to the window by TableFit

// Seat s sits at kSeatDirection[s] * radius from the table's centre.
constexpr std::array<glm::vec3, kSeats> kSeatDirection{{{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}}};

// Name of the numbered object prefix + n (built by appending: GCC 12 misreports "lit" + string).
std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

std::string Joined(std::string_view prefix, std::string_view text) {
  std::string name(prefix);
  name += text;
  return name;
}

engine::SceneObject& Node(engine::Scene& scene, std::string name, engine::SceneObject* parent = nullptr,
                          glm::vec3 position = glm::vec3(0.0f), glm::vec3 angles = glm::vec3(0.0f),
                          glm::vec3 scale = glm::vec3(1.0f)) {
  engine::SceneObject& object = scene.CreateObject(std::move(name), parent);
  // A new object already stands at the origin, unturned and unscaled.
  engine::Transform& transform = object.GetTransform();
  if (position != glm::vec3(0.0f)) transform.SetLocalPosition(position);
  if (angles != glm::vec3(0.0f)) transform.SetLocalEulerAngles(angles);
  if (scale != glm::vec3(1.0f)) transform.SetLocalScale(scale);
  return object;
}

engine::Label& LabelNode(engine::Scene& scene, std::string name, engine::SceneObject* parent, std::string text) {
  return Node(scene, std::move(name), parent).AddComponent<engine::Label>(std::move(text));
}

engine::Button& ButtonNode(engine::Scene& scene, std::string name, engine::SceneObject* parent, std::string caption) {
  engine::SceneObject& object = Node(scene, std::move(name), parent);
  engine::Button& button = object.AddComponent<engine::Button>();
  Node(scene, "Picture", &object).AddComponent<engine::Picture>("button");
  LabelNode(scene, "Label", &object, std::move(caption));
  return button;
}

// The 13 card objects of a seat, under parent.
void BuildHand(engine::Scene& scene, engine::SceneObject& parent, int seat, bool unseen, TableSceneReferences& refs) {
  for (int i = 0; i < kCardsPerSeat; ++i) {
    const glm::vec3 position =
        seat == 0 ? glm::vec3(static_cast<float>(i - 6) * kHandSpacing, 0.0f, -0.001f * static_cast<float>(i))
                  : glm::vec3(0.0f, 0.002f * static_cast<float>(i), 0.0f);
    engine::SceneObject& card = Node(scene, Joined(Numbered("Card_", seat), Numbered("_", i)), &parent, position);
    auto& face = Node(scene, "Face", &card).AddComponent<engine::SpriteRenderer>();
    auto& tableCard = card.AddComponent<Card>(seat, &face, unseen);
    if (seat == 0) {
      card.AddComponent<engine::PointerArea>(kCardSize);
      card.AddComponent<OnClickScript>(seat, i);
    }
    refs.cards.push_back(&tableCard);
  }
}

std::unique_ptr<Player> BuildSeat(engine::Scene& scene, int seat, engine::SceneObject& table, engine::SceneObject& hud,
                                  engine::SceneObject* handParent, bool unseen, TableSceneReferences& refs) {
  auto player = std::make_unique<Player>();
  player->Index = seat;
  const glm::vec3 direction = kSeatDirection[static_cast<std::size_t>(seat)];

  engine::SceneObject& seatObject = Node(scene, Numbered("Seat", seat), &table, direction * 3.2f);
  if (seat == 0) {
    // The hand is held in front of the camera, so it follows the camera's turns.
    engine::SceneObject& hand = Node(scene, "PlayerHand", handParent, kHandInCamera);
    BuildHand(scene, hand, seat, unseen, refs);
  } else {
    // The person sits behind the table's rim.
    engine::SceneObject& character = Node(scene, "Character", &seatObject, direction * 1.0f);
    player->Animator = &character.AddComponent<engine::Animator>();
    engine::SceneObject& headAim = Node(scene, "HeadAim", &character);
    headAim.AddComponent<engine::Rig>();
    engine::SceneObject& body = Node(scene, "Body", &character, {0.0f, 0.75f, 0.0f});
    body.AddComponent<engine::SpriteRenderer>().SetSortingOrder(-8000);
    engine::SceneObject& head = Node(scene, "Head", &character, {0.0f, 1.72f, 0.0f});
    head.AddComponent<engine::SpriteRenderer>().SetSortingOrder(-7999);
    const int avatar = (GameConstatnts::AvatarDebugIndex + seat) % art::kAvatarCount;
    // Online a seat stays empty until the match names its player.
    auto& person =
        character.AddComponent<SeatCharacter>(avatar, &body, &head, refs.headAimTarget, GameConstatnts::IsNetwork);
    player->ShowAvatar = [&person](int skin) { person.SetAvatar(skin); };
    // One skin per avatar; the assigner keeps one (offline at random, online the first
    // the match names) and drops the others.
    auto& assigner = character.AddComponent<CharacterAssigner>();
    for (int skin = 0; skin < art::kAvatarCount; ++skin) {
      engine::SceneObject& choice = Node(scene, Numbered("Skin", skin), &character);
      choice.SetActive(false); // shown, and so announced, only when kept
      choice.AddComponent<SkinChoice>(skin, player.get());
      assigner._skins.emplace_back(&choice);
    }
    player->SkinAssigner = [&assigner](int skin) { assigner.AssignSkin(skin); };
    // The seat's hand as a small fan of backs, lying on the table before it.
    static constexpr std::array<float, kSeats> kFanYaw{0.0f, -90.0f, 180.0f, 90.0f};
    engine::SceneObject& back = Node(scene, "CardBack", &seatObject, -direction * 0.75f + glm::vec3(0, 0.01f, 0),
                                     {90.0f, kFanYaw[static_cast<std::size_t>(seat)], 0.0f});
    back.AddComponent<engine::SpriteRenderer>("card_back_fan").SetSortingOrder(-9000);
    player->CardBack = &back;
    engine::SceneObject& hand = Node(scene, "Hand", &seatObject, {0.0f, 0.8f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.8f));
    BuildHand(scene, hand, seat, unseen, refs);
  }

  // Reference points, in world space under the table's unrotated root.
  player->CardGroundTransformHelper = &Node(scene, Numbered("Ground", seat), &table,
                                            direction * 0.75f + glm::vec3(0, 0.02f, 0), kFlat, glm::vec3(1.3f));
  player->CardLatchTransformHelper =
      &Node(scene, Numbered("Latch", seat), &table, direction * 3.0f + glm::vec3(0, 0.02f, 0), kFlat, glm::vec3(0.6f));
  // Heads look at seat d - 1 when the table aims at seat object d (see the table's aim rule).
  const glm::vec3 aimed = kSeatDirection[static_cast<std::size_t>((seat + kSeats - 1) % kSeats)];
  player->AimTargetTransformHelper =
      &Node(scene, Numbered("AimTarget", seat), &table, aimed * 3.2f + glm::vec3(0, 1.4f, 0));
  static constexpr std::array<glm::vec3, kSeats> kCameraTurns{
      {kCameraAngles, kCameraAngles, {35.0f, 4.0f, 0.0f}, {32.0f, 0.0f, 0.0f}}};
  player->CameraRotationHelper = &Node(scene, Numbered("CameraRotation", seat), &table, glm::vec3(0.0f),
                                       kCameraTurns[static_cast<std::size_t>(seat)]);

  engine::SceneObject& seatHud =
      Node(scene, seat == 0 ? "LocalSeatHud" : Numbered("SeatHud", seat), seat == 0 ? nullptr : &hud);
  if (seat == 0) refs.localSeatTopObject = &seatHud;
  // Online the other seats are people still to come.
  const std::string name = seat == 0                   ? GameConstatnts::AvatarDebugName
                           : GameConstatnts::IsNetwork ? std::string("Waiting\u2026")
                                                       : Numbered("Computer ", seat);
  player->NameText = &LabelNode(scene, "NameLabel", &seatHud, "");
  player->ScoreText = &LabelNode(scene, "ScoreLabel", &seatHud, "0");
  player->SetName(name);
  engine::SceneObject& king = Node(scene, "KingHeartsMarker", &seatHud);
  king.AddComponent<engine::Picture>("marker_king_hearts");
  king.SetActive(false);
  std::array<engine::SceneObject*, 4> queens{};
  for (int q = 0; q < 4; ++q) {
    engine::SceneObject& marker = Node(scene, Numbered("QueenMarker", q), &seatHud);
    marker.AddComponent<engine::Picture>(Numbered("marker_queen_", q));
    marker.SetActive(false);
    queens[static_cast<std::size_t>(q)] = &marker;
  }
  player->SetDoubleMarkers(&king, queens);
  return player;
}

// Camera, the table and its cloth, the Trix rows, the fader; the seats in between.
engine::SceneObject& BuildStage(engine::Scene& scene, bool unseen, TableSceneReferences& refs) {
  // Without the host the seats show a new score at once: nobody watches a count-up unseen.
  if (!GameConstatnts::StaticInstance && !unseen) Node(scene, "StaticAnchor").AddComponent<StaticAnchor>();
  engine::SceneObject& sfx = Node(scene, "SFXManager");
  sfx.AddComponent<engine::AudioSource>();
  sfx.AddComponent<SFXManager>();

  engine::SceneObject& cameraObject = Node(scene, "Main Camera", nullptr, kCameraPosition, kCameraAngles);
  cameraObject.SetTag(engine::Camera::kMainCameraTag);
  refs.camera = &cameraObject.AddComponent<engine::Camera>();
  refs.cameraAnimation = &cameraObject.AddComponent<engine::Animator>();

  engine::SceneObject& table = Node(scene, "Table");
  // The lamp over the table (the drawing shades the cloth from it; slow devices flatten it).
  Node(scene, "Lamp", &table, {0.0f, 5.0f, 0.0f}).AddComponent<engine::Light>();
  Node(scene, "Felt", &table, glm::vec3(0.0f), kFlat)
      .AddComponent<engine::SpriteRenderer>("felt")
      .SetSortingOrder(-10000);
  refs.thrownCardsParent = &Node(scene, "ThrownCards");
  refs.headAimTarget = &Node(scene, "HeadAimTarget", nullptr, kCameraPosition);
  for (int suit = 0; suit < 4; ++suit) {
    refs.trixCardsOnGround[static_cast<std::size_t>(suit)] =
        &Node(scene, Numbered("TrixRow", suit), &table, {(-1.5f + static_cast<float>(suit)) * 1.15f, 0.02f, 0.4f},
              kTrixTilt, glm::vec3(1.5f));
  }
  return table;
}

void BuildSeats(engine::Scene& scene, engine::SceneObject& table, engine::SceneObject& canvas, bool unseen,
                TableSceneReferences& refs) {
  engine::SceneObject& hud = Node(scene, "SeatsHud", &canvas);
  engine::SceneObject& cameraObject = refs.camera->GetObject();
  for (int seat = 0; seat < kSeats; ++seat) {
    refs.players.push_back(BuildSeat(scene, seat, table, hud, &cameraObject, unseen, refs));
  }
  std::vector<engine::SceneObject*> turns;
  std::vector<engine::SceneObject*> grounds;
  std::vector<engine::SceneObject*> people;
  for (const auto& player : refs.players) {
    turns.push_back(player->CameraRotationHelper);
    grounds.push_back(player->CardGroundTransformHelper);
    people.push_back(player->Animator ? &player->Animator->GetObject() : nullptr);
  }
  cameraObject.AddComponent<TableFit>(TableFit::Parts{cameraObject.FindChild("PlayerHand"),
                                                      12 * kHandSpacing + kCardSize.x, std::move(turns),
                                                      std::move(grounds), std::move(people)});
  Node(scene, "HandView").AddComponent<HandView>();

  engine::SceneObject& fader = Node(scene, "Fader", &canvas);
  fader.AddComponent<engine::Picture>("fader").SetColor(engine::Color::Black());
  fader.AddComponent<FadeFromBlack>();
  fader.SetActive(false);
  refs.faderCanvas = &fader;
}

void BuildContractPanel(engine::Scene& scene, engine::SceneObject& canvas, GameManager& gameManager,
                        TableSceneReferences& refs) {
  engine::SceneObject& kingdoms = Node(scene, "KingdomsPanel", &canvas);
  std::array<engine::Button*, 5> kingdomButtons{};
  for (std::size_t i = 0; i < AllKingdoms.size(); ++i) {
    const KingdomType kingdom = AllKingdoms[i];
    engine::Button& button = ButtonNode(scene, Joined("Kingdom_", ToString(kingdom)), &kingdoms, DisplayName(kingdom));
    button.AddListener([&gameManager, kingdom] { gameManager.SetKingDomType(static_cast<int>(kingdom)); });
    kingdomButtons[i] = &button;
  }
  kingdoms.SetActive(false);
  refs.kingdomsParent = &kingdoms;
  refs.kingdomKingHearts = kingdomButtons[0];
  refs.kingdomQueens = kingdomButtons[1];
  refs.kingdomLatches = kingdomButtons[2];
  refs.kingdomsTrix = kingdomButtons[3];
  refs.kingdomDiamond = kingdomButtons[4];
  refs.kingdomText = &LabelNode(scene, "KingdomText", &canvas, "");
}

void BuildDoublesDialog(engine::Scene& scene, engine::SceneObject& canvas, GameManager& gameManager,
                        TableSceneReferences& refs) {
  engine::SceneObject& doubles = Node(scene, "DoublesDialog", &canvas);
  auto selectable = [&](std::string name, std::string caption) {
    engine::Button& button = ButtonNode(scene, std::move(name), &doubles, std::move(caption));
    button.AddListener([&gameManager, &button] { gameManager.DimButton(&button); });
    return &button;
  };
  refs.kingHeartsDouble = selectable("KingHeartsDouble", "K");
  for (int q = 0; q < 4; ++q) {
    refs.queensDoubles[static_cast<std::size_t>(q)] =
        selectable(Numbered("QueenDouble", q), CardData::FromNumber(13 * q + 10).ToString());
  }
  refs.submitDoubles = &ButtonNode(scene, "Submit", &doubles, "OK");
  refs.submitDoubles->AddListener([&gameManager] { gameManager.SubmitDoubles(); });
  refs.cancelDoubles = &ButtonNode(scene, "CloseDoubles", &doubles, "Cancel");
  refs.cancelDoubles->AddListener([&gameManager, &doubles] {
    gameManager.CancelDoubles();
    doubles.SetActive(false);
  });
  doubles.SetActive(false);
  refs.doublesParent = &doubles;
}

void BuildResultsAndAssets(engine::Scene& scene, engine::SceneObject& canvas, TableSceneReferences& refs) {
  engine::SceneObject& results = Node(scene, "Results", &canvas);
  for (int i = 0; i < 20; ++i) refs.roundTexts.push_back(&LabelNode(scene, Numbered("Result", i), &results, "0"));
  refs.tableClip = {"table"};
  refs.roundClip = {"round"};
  refs.passClip = {"pass"};
  // Every table built has the same names; make them once.
  static const std::vector<std::string> kCardSprites = [] {
    std::vector<std::string> sprites;
    for (int n = 0; n < 52; ++n) sprites.push_back(Joined("card_", CardData::FromNumber(n).ToString()));
    return sprites;
  }();
  refs.sprites = kCardSprites;
  // The back key asks first (see the interface), then leaves for the menu.
  refs.backScene = kMenuScene;
}

// Who plays the local seat: a person typing, the computer, or (by default) a person's taps.
void AddLocalSeat(engine::Scene& scene, const TableSceneOptions& options) {
  if (options.person) {
    Node(scene, "TerminalSeat").AddComponent<TerminalSeat>(options.person, options.personOut, options.unicodeCards);
  } else if (options.computerStandsIn) {
    Node(scene, "ComputerStandIn").AddComponent<ComputerStandIn>(options.standInThinkSeconds);
  }
}

// Unseen, the views that only show never run: they move pictures, light rings and write
// labels that nobody looks at, and the table plays the same without them (see TableView.h).
// The placements by orientation are made once as they are created: an unseen window never turns.
template <class... Views>
void Quiet(engine::Scene& scene) {
  (
      [&] {
        for (Views* view : scene.Manager().FindObjectsOfType<Views>(true)) {
          if (&view->GetObject().GetScene() == &scene) view->SetEnabled(false);
        }
      }(),
      ...);
}

} // namespace

void BuildTableScene(engine::Scene& scene, const TableSceneOptions& options) {
  TableSceneReferences refs;
  engine::SceneObject& table = BuildStage(scene, options.unseen, refs);
  engine::SceneObject& canvas = Node(scene, "Canvas");
  BuildSeats(scene, table, canvas, options.unseen, refs);

  engine::SceneObject& gameManagerObject = Node(scene, "GameManager");
  gameManagerObject.SetTag(GameManager::kTag);
  GameManager& gameManager = gameManagerObject.AddComponent<GameManager>();
  BuildContractPanel(scene, canvas, gameManager, refs);
  BuildDoublesDialog(scene, canvas, gameManager, refs);
  BuildResultsAndAssets(scene, canvas, refs);

  LayOutTableInterface(scene, canvas, refs);
  gameManager.SetSceneReferences(std::move(refs));
  gameManager.SetObserver(options.observer);
  for (int seat = 0; seat < 4; ++seat) gameManager.SetSeatPlayer(seat, options.players[static_cast<std::size_t>(seat)]);
  Node(scene, "GameInitialization").AddComponent<GameInitialization>();
  AddLocalSeat(scene, options);
  if (options.unseen) {
    scene.Manager().GetWorld().GetOrAddService<engine::TweensLandAtOnce>();
    Quiet<HandView, SeatCharacter, FramedCharacter, SeatTotal, SeatTurnRing, engine::Responsive>(scene);
  }
}

void RegisterTableScene(engine::SceneManager& scenes, TableSceneOptions options) {
  scenes.Register(kTableScene, [options](engine::Scene& scene) { BuildTableScene(scene, options); });
}

} // namespace trix
