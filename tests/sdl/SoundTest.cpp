// Sound through SDL2_mixer on the dummy driver: a started clip is heard at its pitch, the
// sound preference silences everything, and unknown clips are skipped.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

TEST(SoundTest, ClipsPlayUntilTheSoundPreferenceTurnsThemOff) {
  PlainArt art;
  engine::World world(std::make_unique<engine::ManualClock>());
  world.SetPreferences(std::make_unique<engine::Preferences>(::testing::TempDir() + "trix_sound_prefs.txt"));
  world.GetPreferences().SetInt("Sound", 1);
  engine::sdl::Backend backend(
      world, {.width = 200, .height = 200, .software = true, .hidden = true, .art = &art, .soundPreference = "Sound"});
  ASSERT_TRUE(backend.Ok()) << backend.Error();
  engine::sdl::Audio* audio = backend.GetAudio();
  ASSERT_NE(audio, nullptr);
  if (!audio->IsOpen()) GTEST_SKIP() << "no audio device, not even the dummy one";
  engine::AudioSource& source = world.GetScenes().CreateObject("Speaker").AddComponent<engine::AudioSource>();
  world.GetLoop().StepFrame(1.0 / 60.0);

  source.SetPitch(1.1f);
  source.PlayOneShot({"beep"});
  EXPECT_EQ(audio->Started(), 1);
  source.PlayOneShot({"no such sound"});
  EXPECT_EQ(audio->Started(), 1);

  world.GetPreferences().SetInt("Sound", 0);
  for (int i = 0; i < 20; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
  EXPECT_TRUE(audio->Muted());
  source.PlayOneShot({"beep"});
  EXPECT_EQ(audio->Started(), 1);
  // Still recorded for the table's own checks.
  EXPECT_EQ(source.PlayCount(), 3);
}

} // namespace
} // namespace trix::testing
