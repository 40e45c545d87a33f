#include "presentation/TableView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/media/Animator.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/Picture.h"
#include "presentation/Gesture.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/TableCard.h"

namespace trix {

// --- HandView ---

namespace {

// The turn of a played card, -4 to 4 degrees by index; made once, as the view asks every frame.
const glm::quat& PlayedTurn(unsigned index) {
  static const std::array<glm::quat, 9> turns = [] {
    std::array<glm::quat, 9> made{};
    for (std::size_t i = 0; i < made.size(); ++i) {
      made[i] = glm::normalize(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, static_cast<float>(i) - 4.0f))));
    }
    return made;
  }();
  return turns[index % turns.size()];
}

} // namespace

void HandView::OnStart() {
  if (engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag))
    _table = object->GetComponent<GameManager>();
}

void HandView::OnFrame() {
  if (!_table) return;
  const auto& cards = _table->Cards();
  const auto& playable = _table->HighLightedCards();
  const bool localTurn = _table->IsLocalTurn();
  const engine::SceneObject* hovered = Hovered(localTurn);
  const bool trix = _table->CardLogic() && _table->CardLogic()->KingdomType == KingdomType::Trix;
  // Outside the Trix layout (whose steps follow each card's scale as it flies) the cards lie
  // as the last pass left them until a card is played, the turn or the playable list changes.
  std::size_t playableKey = playable ? 1 : 0;
  if (playable) {
    for (const TableCard* card : *playable) playableKey = playableKey * 31 + reinterpret_cast<std::uintptr_t>(card);
  }
  // The deal hands the cards their data and seats; online the server gives the local seat.
  std::size_t dealKey = cards.size() * 31 + static_cast<std::size_t>(_table->LocalSeat());
  for (const TableCard* card : cards) {
    const CardData* data = card ? card->Data : nullptr;
    dealKey = dealKey * 31 + reinterpret_cast<std::uintptr_t>(data);
    if (data) dealKey = dealKey * 31 + static_cast<std::size_t>(data->PlayerIndex * 2 + (data->IsAvailable ? 1 : 0));
  }
  const Laid laid{_table->PlayedCards().size(), localTurn, _table->IsGameStarted(), playableKey, hovered, dealKey};
  if (!trix && _laid && *_laid == laid) return;
  _laid = laid;
  for (TableCard* card : cards) {
    engine::SpriteRenderer* face = card ? card->FaceRenderer() : nullptr;
    if (!face || !card->Data) continue;
    engine::Transform& faceTransform = face->GetObject().GetTransform();
    if (!card->Data->IsAvailable && trix) {
      // The layout's columns: the jack in the middle, higher cards further up the table,
      // lower ones nearer, each showing its index above the next.
      const float step = kTrixStep / std::max(0.01f, card->GetTransform().LossyScale().y);
      faceTransform.SetLocalPosition({0.0f, static_cast<float>(card->Data->CardPrintedNumber - 11) * step, 0.0f});
      if (faceTransform.LocalRotation() != glm::quat(1, 0, 0, 0)) faceTransform.SetLocalRotation(glm::quat(1, 0, 0, 0));
      continue;
    }
    if (!card->Data->IsAvailable) {
      // A played card lies turned a little, the same way each time it is played.
      const auto n = static_cast<unsigned>(card->Data->CardNumber);
      faceTransform.SetLocalPosition(glm::vec3(0.0f));
      const glm::quat& turn = PlayedTurn((n * 2654435761u >> 16) % 9);
      if (faceTransform.LocalRotation() != turn) faceTransform.SetLocalRotation(turn);
      continue;
    }
    if (card->Data->PlayerIndex != _table->LocalSeat()) continue;
    float lift = 0.0f;
    // Without a list every card of the hand may be played.
    if (localTurn && (!playable || std::find(playable->begin(), playable->end(), card) != playable->end())) {
      lift += kPlayableLift;
      if (hovered == &card->GetObject()) lift += kHoverLift;
    }
    if (faceTransform.LocalPosition().y != lift) faceTransform.SetLocalPosition({0.0f, lift, 0.0f});
  }
}

const engine::SceneObject* HandView::Hovered(bool localTurn) {
  // Only a playable card of the local turn lifts under the pointer.
  engine::Input* input = GetWorld().GetService<engine::Input>();
  if (!localTurn || !input || !input->HasPointer() || input->IsPointerHeld()) {
    _hovered = nullptr;
    _hoverAt = glm::vec2(-1.0f);
    return nullptr;
  }
  const glm::vec2 at = input->PointerPosition();
  const std::size_t played = _table->PlayedCards().size();
  if (at != _hoverAt || played != _hoverPlayed) {
    _hoverAt = at;
    _hoverPlayed = played;
    _hovered = input->HitTest(at);
  }
  return _hovered;
}

// --- TableFit ---

void TableFit::OnStart() {
  if (_parts.hand) _handRest = _parts.hand->GetTransform().LocalPosition();
  _cameraRest = GetTransform().LocalPosition();
  for (engine::SceneObject* turn : _parts.turns) _turnAngles.push_back(turn->GetTransform().LocalEulerAngles());
  for (engine::SceneObject* person : _parts.people) {
    _peopleRest.push_back(person ? person->GetTransform().LocalPosition() : glm::vec3(0.0f));
  }
}

void TableFit::OnFrame() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera || (camera->PixelWidth() == _width && camera->PixelHeight() == _height)) return;
  _width = camera->PixelWidth();
  _height = camera->PixelHeight();
  Fit(*camera);
}

void TableFit::Fit(engine::Camera& camera) {
  const float aspect = camera.Aspect();
  // Upright windows look down more steeply from higher up, so the table fills their height.
  const float upright = std::clamp((1.0f / aspect - 1.0f) / (16.0f / 9.0f - 1.0f), 0.0f, 1.0f);
  const float lean = 24.0f * upright;
  GetTransform().SetLocalPosition(_cameraRest + glm::vec3(0.0f, 2.6f, 1.2f) * upright);
  glm::vec3 angles = GetTransform().LocalEulerAngles();
  angles.x += lean - _lean;
  GetTransform().SetLocalEulerAngles(angles);
  _lean = lean;
  for (std::size_t i = 0; i < _parts.turns.size() && i < _turnAngles.size(); ++i) {
    // Looking steeply down, a sideways turn reads as a roll of the table: keep it small.
    const glm::vec3 base = _turnAngles[i];
    _parts.turns[i]->GetTransform().SetLocalEulerAngles({base.x + lean, base.y * (1.0f - 0.8f * upright), base.z});
  }
  // Keep the table's width in view: a narrow window gets a wider lens, not a cut table.
  constexpr float kLandscapeFov = 60.0f;
  const float wanted = std::tan(glm::radians(kLandscapeFov * 0.5f)) * 1.6f; // horizontal half-tangent
  float halfTan = std::tan(glm::radians(kLandscapeFov * 0.5f));
  if (halfTan * aspect < wanted) halfTan = std::min(wanted / aspect, 1.6f - 0.45f * upright);
  camera.SetFieldOfView(glm::degrees(2.0f * std::atan(halfTan)));
  const float handScale = FitHand(halfTan, aspect);
  PlaceTrick(camera, handScale);
  PlacePeople(upright);
}

// The hand: as wide as fits (13 cards always), its bottom edge just above the window's.
float TableFit::FitHand(float halfTan, float aspect) {
  if (!_parts.hand) return 1.0f;
  const float depth = _handRest.z;
  const float halfHeight = depth * halfTan;
  const float halfWidth = halfHeight * aspect;
  const float scale = std::min(1.0f, halfWidth * 2.0f * 0.96f / _parts.handWidth);
  _parts.hand->GetTransform().SetLocalScale(glm::vec3(scale));
  const float cardHalf = 0.3f * scale;
  _parts.hand->GetTransform().SetLocalPosition(
      {0.0f, -halfHeight + cardHalf + 0.06f * scale + halfHeight * 0.02f, depth});
  return scale;
}

// The trick's four places: a cross facing the camera over the table's middle, each seat's
// card on its side, as large on screen as the hand's cards so their corners read.
void TableFit::PlaceTrick(engine::Camera& camera, float handScale) {
  if (_parts.grounds.size() != 4 || !_parts.hand) return;
  const engine::Transform& eye = camera.GetTransform();
  const glm::vec3 centre{0.0f, 0.05f, -0.2f};
  const float depth = glm::dot(centre - eye.Position(), eye.Forward());
  if (depth <= 0.1f) return;
  const float scale = kTrickCardRatio * handScale * depth / std::max(0.1f, _handRest.z);
  const float height = 0.6f * scale;
  const float width = 0.4f * scale;
  // Seat order 0..3: near, right, far, left.
  const std::array<glm::vec2, 4> offsets{
      {{0.0f, -0.56f * height}, {1.08f * width, 0.0f}, {0.0f, 0.56f * height}, {-1.08f * width, 0.0f}}};
  for (std::size_t seat = 0; seat < 4; ++seat) {
    engine::SceneObject* ground = _parts.grounds[seat];
    if (!ground) continue;
    engine::Transform& place = ground->GetTransform();
    place.SetPosition(centre + eye.Right() * offsets[seat].x + eye.Up() * offsets[seat].y);
    place.SetRotation(eye.Rotation());
    place.SetLocalScale(glm::vec3(scale));
  }
}

// Upright, the side seats' people come in from the window's edges to the table's rim.
void TableFit::PlacePeople(float upright) {
  for (std::size_t i = 0; i < _parts.people.size() && i < _peopleRest.size(); ++i) {
    engine::SceneObject* person = _parts.people[i];
    if (!person) continue;
    glm::vec3 rest = _peopleRest[i];
    if (std::abs(rest.x) > std::abs(rest.z)) rest.x *= 1.0f - 0.75f * upright;
    person->GetTransform().SetLocalPosition(rest);
  }
}

// --- SeatCharacter ---

void SeatCharacter::SetAvatar(int avatar) {
  _avatar = avatar;
  _seated = true;
  for (engine::SceneObject* part : {_body, _head}) {
    if (part) part->SetActive(true);
  }
  Show(_pose);
}

void SeatCharacter::OnStart() {
  _animator = GetComponent<engine::Animator>();
  if (_head) _headRest = _head->GetTransform().LocalPosition();
  for (engine::SceneObject* part : {_body, _head}) {
    if (part && !_seated) part->SetActive(false);
  }
  Show("idle");
}

void SeatCharacter::Show(const std::string& pose) {
  _pose = pose;
  _poseStarted = GetTime().time;
  if (auto* body = _body ? _body->GetComponent<engine::SpriteRenderer>() : nullptr) {
    std::string sprite = "body_";
    sprite += std::to_string(_avatar);
    sprite += '_';
    sprite += pose;
    body->SetSprite(std::move(sprite));
  }
  if (auto* head = _head ? _head->GetComponent<engine::SpriteRenderer>() : nullptr) {
    std::string sprite = "head_";
    sprite += std::to_string(_avatar);
    head->SetSprite(std::move(sprite));
  }
}

void SeatCharacter::OnFrame() {
  if (_animator && _animator->Triggers().size() != _triggersSeen) {
    _triggersSeen = _animator->Triggers().size();
    const std::string_view pose = PoseOfTrigger(_animator->LastTrigger());
    if (!pose.empty()) Show(std::string(pose));
  }
  const double since = GetTime().time - _poseStarted;
  if (ThrowIsOver(_pose, since, GetTime(), GetLoop())) Show("idle");

  engine::Camera* camera = engine::Camera::Main(GetScenes());
  if (!camera || !_body || !_head) return;
  // Still while nothing it follows moved and its pose does not move by itself.
  float weight = 1.0f;
  if (_animator) {
    if (!_rigsKnown) {
      _rigs = _animator->Rigs();
      _rigsKnown = true;
    }
    for (engine::Rig* rig : _rigs) weight = std::min(weight, rig->Weight());
  }
  const bool moving = _pose == "win" || _pose == "throw" || (_pose == "lose" && since * 3.0 < 1.0);
  const Placed placed{camera->GetTransform().Position(),
                      GetTransform().Position(),
                      _aimTarget ? _aimTarget->GetTransform().Position() : glm::vec3(0.0f),
                      weight,
                      _pose,
                      !moving};
  if (!moving && _placed && *_placed == placed) return;
  _placed = placed;
  // Billboards: the person always faces the camera, upright.
  const glm::vec3 toCamera = camera->GetTransform().Position() - GetTransform().Position();
  const float yaw = std::atan2(-toCamera.x, -toCamera.z);
  const glm::quat facing = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  _body->GetTransform().SetRotation(facing);
  float bounce = 0.0f;
  float slump = 0.0f;
  if (_pose == "win") bounce = 0.08f * static_cast<float>(std::abs(std::sin(since * 7.0)));
  // The slumped body is drawn lower in its picture; the head follows it down.
  if (_pose == "lose") slump = -0.09f * static_cast<float>(std::min(1.0, since * 3.0));
  if (_pose == "throw") bounce = 0.03f * static_cast<float>(std::sin(std::min(1.0, since / kThrowSeconds) * 3.14159));
  _body->GetTransform().SetLocalPosition({0.0f, 0.75f + bounce, 0.0f});

  // The head leans towards the aim target, as much as the rigs' weight allows.
  float turn = 0.0f;
  if (_aimTarget) {
    const glm::vec3 right = facing * glm::vec3(1, 0, 0);
    const glm::vec3 toAim = _aimTarget->GetTransform().Position() - GetTransform().Position();
    const float length = glm::length(toAim);
    if (length > 1e-3f) turn = std::clamp(glm::dot(toAim / length, right), -1.0f, 1.0f) * weight;
  }
  _head->GetTransform().SetRotation(facing * glm::angleAxis(glm::radians(-7.0f * turn), glm::vec3(0, 0, 1)) *
                                    glm::angleAxis(0.0f, glm::vec3(0, 1, 0)));
  _head->GetTransform().SetLocalPosition(_headRest + glm::vec3(0.0f, bounce + slump, 0.0f) +
                                         facing * glm::vec3(turn * 0.08f, 0, 0));
}

// --- FadeFromBlack ---

void FadeFromBlack::OnEnable() {
  _shownAt = GetTime().time;
  if (auto* picture = GetComponent<engine::Picture>()) picture->SetColor(engine::Color::Black());
}

void FadeFromBlack::OnFrame() {
  const double elapsed = GetTime().time - _shownAt;
  if (elapsed >= kSeconds) {
    GetObject().SetActive(false);
    return;
  }
  if (auto* picture = GetComponent<engine::Picture>()) {
    engine::Color colour = engine::Color::Black();
    colour.a = static_cast<float>(1.0 - elapsed / kSeconds);
    picture->SetColor(colour);
  }
}

} // namespace trix
