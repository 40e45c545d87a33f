#pragma once
// The avatars, drawn in code: flat portraits ("avatar_0" ...) for the menus and the seats'
// frames, and the same people as seat characters: a head ("head_0" ...) and a body per
// gesture ("body_0_idle", "_throw", "_win", "_lose"); "backdrop_0" ... is a portrait's
// round background alone, behind the local seat's character in its frame.

#include <string_view>

#include "engine/media/Art.h"

namespace trix::art {

inline constexpr int kAvatarCount = 10;

enum class Pose { Idle, Throw, Win, Lose };

void PaintAvatar(int avatar, engine::ArtImage& out);
void PaintHead(int avatar, engine::ArtImage& out);
void PaintBody(int avatar, Pose pose, engine::ArtImage& out);
void PaintBackdrop(int avatar, engine::ArtImage& out);

// Parses the names above; false for any other.
bool ParseAvatarSprite(std::string_view name, int& avatar);
bool ParseHeadSprite(std::string_view name, int& avatar);
bool ParseBodySprite(std::string_view name, int& avatar, Pose& pose);
bool ParseBackdropSprite(std::string_view name, int& avatar);

} // namespace trix::art
