// The game's own art and sounds: every name the table and screens ask for is painted, the
// faces differ, names that are not the game's are refused; sounds are short and soft.
#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "presentation/art/AvatarArt.h"
#include "presentation/art/CardArt.h"
#include "presentation/art/GameArt.h"
#include "rules/CardData.h"

namespace trix::art {
namespace {

// Exercises the art layer directly, with no world, window or sound device. The first test feeds
// good and bad names to the parsers; the other two each build a GameArt and ask it by name for
// pictures and for sounds. A name the game does not know has to come back as a refusal, -1 from
// the card parser and false elsewhere.
TEST(ArtTest, CardNamesMapToTheirCardAndOthersAreRefused) {
  for (int n = 0; n < 52; ++n) EXPECT_EQ(CardFromSpriteName("card_" + CardData::FromNumber(n).ToString()), n);
  // Near misses that a loose parser would let through: no rank at all, the letter O after a digit,
  // a missing underscore, a negative number.
  for (const char* bad : {"card_", "card_X5", "card_H1", "card_H15", "card_H1O", "card_S", "cardS5", "card_H-2"}) {
    EXPECT_EQ(CardFromSpriteName(bad), -1) << bad;
  }
  int avatar = -1;
  Pose pose = Pose::Idle;
  EXPECT_TRUE(ParseBodySprite("body_3_win", avatar, pose));
  EXPECT_EQ(avatar, 3);
  EXPECT_EQ(pose, Pose::Win);
  EXPECT_FALSE(ParseBodySprite("body_3_dance", avatar, pose));
  EXPECT_FALSE(ParseAvatarSprite("avatar_10", avatar));
  EXPECT_FALSE(ParseHeadSprite("head_", avatar));
}

TEST(ArtTest, EveryPictureOfTheGameIsPaintedAndTheFacesDiffer) {
  const GameArt art;
  std::vector<std::string> names{
      "card_back",  "card_back_fan", "felt",  "button",    "button_pressed",     "panel", "field",
      "toggle_off", "toggle_on",     "frame", "turn_ring", "marker_king_hearts", "white", "fader"};
  for (int q = 0; q < 4; ++q) names.push_back("marker_queen_" + std::to_string(q));
  for (int a = 0; a < kAvatarCount; ++a) {
    names.push_back("avatar_" + std::to_string(a));
    names.push_back("head_" + std::to_string(a));
    for (const char* pose : {"idle", "throw", "win", "lose"}) names.push_back("body_" + std::to_string(a) + "_" + pose);
  }
  for (const std::string& name : names) {
    engine::ArtImage image;
    ASSERT_TRUE(art.Paint(name, image)) << name;
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width * image.height * 4)) << name;
    // Alpha counts too, so an opaque black picture passes and only a buffer left all zero fails.
    EXPECT_TRUE(std::any_of(image.rgba.begin(), image.rgba.end(), [](std::uint8_t v) { return v != 0; })) << name;
  }
  engine::ArtImage unknown;
  EXPECT_FALSE(art.Paint("no_such_picture", unknown));

  // Each face carries its rank and suit in its index; no two faces are the same picture.
  std::set<std::string> indices;
  for (int n = 0; n < 52; ++n) {
    engine::ArtImage face;
    ASSERT_TRUE(art.Paint("card_" + CardData::FromNumber(n).ToString(), face));
    // Multiplied crosswise to stay in whole numbers: a 126 x 176 face gives 126 * 88 = 11088 = 176
    // * 63.
    EXPECT_EQ(face.width * 88, face.height * 63); // poker proportions
    // Stops the test here, because the first two texts are read by index below.
    ASSERT_GE(face.texts.size(), 2u);
    EXPECT_GE(face.texts[0].size, face.height / 5.0f * 0.9f); // the corner rank, a fifth of the card
    indices.insert(face.texts[0].text + face.texts[1].text);
    // Thirteen cards to a suit: 13 to 38 give 1 or 2 and must be red, while 0 to 12 give 0 and 39
    // to 51 give 3.
    const bool red = n / 13 == 1 || n / 13 == 2;
    EXPECT_EQ(face.texts[0].color.r > 0.5f, red) << n;
  }
  EXPECT_EQ(indices.size(), 52u);
}

TEST(ArtTest, SoundsAreShortSoftAndFollowThePitch) {
  const GameArt art;
  struct Case {
    const char* clip;
    double minSeconds, maxSeconds;
  };
  for (const Case& c : {Case{"table", 0.03, 0.04}, Case{"round", 0.3, 1.0}, Case{"pass", 0.02, 0.08}}) {
    SCOPED_TRACE(c.clip);
    engine::SoundWave wave;
    ASSERT_TRUE(art.Synthesize(c.clip, 1.0f, wave));
    const double seconds = static_cast<double>(wave.samples.size()) / wave.sampleRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    float peak = 0.0f;
    for (float s : wave.samples) peak = std::max(peak, std::abs(s));
    // The floor catches a silent clip; the ceiling of 1.0 is full scale for float samples.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    engine::SoundWave higher;
    ASSERT_TRUE(art.Synthesize(c.clip, 1.15f, higher));
    EXPECT_LT(higher.samples.size(), wave.samples.size());
  }
  engine::SoundWave none;
  EXPECT_FALSE(art.Synthesize("no_such_sound", 1.0f, none));
}

} // namespace
} // namespace trix::art
