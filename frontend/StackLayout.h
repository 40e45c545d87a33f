#pragma once
// Lays out the children of its object (a list's content) from the top down, each keeping
// its own height, stretched to the content's width, Spacing apart; the content grows to hold
// them. Children that are inactive or being destroyed take no room. Used by the room list
// and the chat lines, which append children and leave the placing to this.

#include "engine/scene/Component.h"

namespace trix {

class StackLayout : public engine::Copyable<StackLayout> {
 public:
  float Spacing = 8.0f;
  float Padding = 8.0f;

  // Places the children now (it also runs every frame).
  void Arrange();

 protected:
  void OnFrame() override { Arrange(); }
};

} // namespace trix
