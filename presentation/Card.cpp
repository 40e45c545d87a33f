#include "presentation/Card.h"

#include <algorithm>
#include <cstdint>

#include "engine/media/SpriteRenderer.h"
#include "engine/scene/SceneObject.h"
#include "presentation/OnClickScript.h"
#include "rules/CardData.h"

namespace trix {
namespace {

// Rounds half away from zero like lround: the sum is exact in double for 0..255.
std::uint8_t To8Bit(float channel) {
  const float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so this rounds half up
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(scaled) + 0.5));
}

std::uint8_t Lerp8Bit(std::uint8_t from, std::uint8_t to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * t);
}

struct Color8 {
  std::uint8_t r, g, b, a;
};

Color8 To8Bit(const engine::Color& color) {
  return {To8Bit(color.r), To8Bit(color.g), To8Bit(color.b), To8Bit(color.a)};
}

engine::Color Lerp8Bit(const engine::Color& from, const Color8& to, float t) {
  auto channel = [&](float a, std::uint8_t b) { return static_cast<float>(Lerp8Bit(To8Bit(a), b, t)) / 255.0f; };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

} // namespace

// Every card begins faceless; the deal shows the local hand.
void Card::OnCreate() {
  if (CardNumberRenderer) CardNumberRenderer->SetEnabled(false);
}

void Card::FadeToOriginalColor() {
  if (IsLocal() && CardNumberRenderer) CardNumberRenderer->SetEnabled(true);
}

void Card::Hide() {
  if (!IsLocal()) GetObject().SetActive(false);
}

void Card::Throw() {
  if (CardNumberRenderer) {
    if (Data) CardNumberRenderer->SetSortingOrder(Data->PlayerIndex * 10 + 5);
    CardNumberRenderer->SetEnabled(true);
  }
  StopAllSequences();
  Whiten();
  if (!IsLocal()) GetObject().SetActive(true);
}

void Card::Whiten() {
  if (IsLocal()) StartFade(kWhitenColor, kWhitenSeconds);
}

void Card::Dim() {
  if (IsLocal() && Data && Data->IsAvailable) StartFade(kDimColor, kDimSeconds);
}

void Card::DisableTapHandling() {
  if (auto* tap = GetComponent<OnClickScript>()) tap->SetEnabled(false);
}

void Card::StartFade(engine::Color target, float duration) {
  // A collected card is inactive; nothing of it is seen any more.
  if (!CardNumberRenderer || !GetObject().IsActiveInHierarchy()) return;
  // Unseen, a fade is only its end: the colour it lands on.
  if (_unseen) {
    CardNumberRenderer->SetColor(target);
    return;
  }
  StartSequence(ColorTo(CardNumberRenderer, target, duration));
}

engine::Sequence Card::ColorTo(engine::SpriteRenderer* renderer, engine::Color targetColor, float duration) {
  const Color8 target8 = To8Bit(targetColor);
  double remaining = duration;
  while (remaining > 0.0) {
    remaining -= GetTime().deltaTime;
    co_await engine::NextFrame{};
    const double fraction = duration > 0.0f ? GetTime().deltaTime / duration : 1.0;
    renderer->SetColor(Lerp8Bit(renderer->Color(), target8, static_cast<float>(fraction)));
  }
  renderer->SetColor(targetColor);
}

} // namespace trix
