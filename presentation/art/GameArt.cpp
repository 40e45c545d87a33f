/*
 * Routes a sprite name to its painter by trying one parser after another, cards first and table
 * pieces last, and passes sound names on to the synthesiser. It keeps no state.
 */
#include "presentation/art/GameArt.h"

#include "presentation/art/AvatarArt.h"
#include "presentation/art/CardArt.h"
#include "presentation/art/Sounds.h"
#include "presentation/art/TableArt.h"

namespace trix::art {

bool GameArt::Paint(std::string_view sprite, engine::ArtImage& out) const {
  if (const int card = CardFromSpriteName(sprite); card >= 0) {
    PaintCardFace(card, out);
    return true;
  }
  if (sprite == "card_back") {
    PaintCardBack(out);
    return true;
  }
  if (sprite == "card_back_fan") {
    PaintCardBackFan(out);
    return true;
  }
  // Both are filled in by the parsers below, and each is used only after its parser has returned
  // true.
  int avatar = 0;
  Pose pose = Pose::Idle;
  if (ParseAvatarSprite(sprite, avatar)) {
    PaintAvatar(avatar, out);
    return true;
  }
  if (ParseBackdropSprite(sprite, avatar)) {
    PaintBackdrop(avatar, out);
    return true;
  }
  if (ParseHeadSprite(sprite, avatar)) {
    PaintHead(avatar, out);
    return true;
  }
  if (ParseBodySprite(sprite, avatar, pose)) {
    PaintBody(avatar, pose, out);
    return true;
  }
  // The last candidate, so its false means that no painter knows the name.
  return PaintTablePiece(sprite, out);
}

bool GameArt::Synthesize(std::string_view clip, float pitch, engine::SoundWave& out) const {
  return SynthesizeSound(clip, pitch, out);
}

} // namespace trix::art
