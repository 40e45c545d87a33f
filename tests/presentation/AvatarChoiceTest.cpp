// The three avatar choosers: what each shows and stores, and their edge cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Random.h"
#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "presentation/AvatarManager.h"
#include "presentation/CharacterAssigner.h"
#include "presentation/CircularViewManager.h"
#include "presentation/RecycleAvatars.h"
#include "presentation/Widgets.h"
#include "rules/GameConstatnts.h"

namespace trix::testing {
namespace {

// Runs the avatar choosers and the seat assigner in a world whose frames are stepped by hand, and
// compares what they show with what they store. The fixture gives each test its own preferences
// file and counts loads of the "Menu" scene. A test builds its chooser in the active scene, lets a
// frame pass, acts on it, then reads the preferences and the GameConstatnts statics. Those statics
// outlive a test, so the fixture resets them around each one. The list and seat fixtures further
// down build on this one.
class AvatarChoiceTest : public ::testing::Test {
 protected:
  AvatarChoiceTest() {
    // The test's name is part of the file name, so two tests of this program running side by side
    // do not share preferences.
    _file = std::filesystem::temp_directory_path() /
            ("trix-avatar-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".toml");
    // A run that was cut short can leave its file behind, and its keys would upset the checks that
    // a key is absent.
    std::filesystem::remove(_file);
    world.SetPreferences(std::make_unique<engine::Preferences>(_file));
    // The menu is only a counter here: a test sees how often the scene was loaded without building
    // it.
    world.GetScenes().Register("Menu", [this](engine::Scene&) { ++menuLoads; });
    GameConstatnts::AvatarDebugName = "Guest";
    GameConstatnts::AvatarDebugIndex = 0;
  }
  ~AvatarChoiceTest() override {
    // The seat tests switch this static on, and later tests in the same process would otherwise
    // start as network games.
    GameConstatnts::IsNetwork = false;
    std::filesystem::remove(_file);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
  }
  engine::Preferences& Prefs() { return world.GetPreferences(); }

  // A circular chooser with N pictures, C characters and the ring's boxes.
  struct Circular {
    CircularViewManager* manager;
    engine::TextField* field;
    engine::Button* confirm;
    engine::Picture* image;
    std::vector<engine::SceneObject*> characters;
  };
  // Builds the chooser under one canvas. The three counts are independent, so a test can have
  // fewer characters than pictures, or more boxes than pictures, to show which list an index is
  // reduced by. Picture i is called "avatar_i", so a sprite's name tells its index.
  Circular MakeCircular(int pictures, int characters, int boxes) {
    engine::Scene& scene = world.GetScenes().GetActiveScene();
    engine::SceneObject& canvas = ui::MakeCanvas(scene, "Canvas");
    Circular made{};
    made.manager = &canvas.AddComponent<CircularViewManager>();
    for (int i = 0; i < pictures; ++i) made.manager->_sprites.push_back("avatar_" + std::to_string(i));
    made.field = &ui::MakeTextField(scene, "NameField", canvas, "");
    made.confirm = &ui::MakeButton(scene, "Confirm", canvas, "Confirm");
    made.image = &ui::MakePicture(scene, "Image", canvas, "");
    for (int i = 0; i < characters; ++i) {
      made.characters.push_back(&scene.CreateObject("Character" + std::to_string(i), &canvas));
      made.manager->_characters.emplace_back(made.characters.back());
    }
    for (int i = 0; i < boxes; ++i) {
      engine::Picture& box = ui::MakePicture(scene, "Box" + std::to_string(i), canvas, "");
      made.manager->_images.emplace_back(&box);
      made.manager->_texts.emplace_back(&ui::MakeLabel(scene, "Name", box.GetObject(), ""));
    }
    made.manager->_text = made.field;
    made.manager->_image = made.image;
    // The frame comes after the wiring, so whatever the manager does in its first frame finds its
    // pictures, characters, boxes and fields in place.
    Frames(1);
    return made;
  }

  engine::World world{std::make_unique<engine::ManualClock>()};
  int menuLoads = 0;

 private:
  std::filesystem::path _file;
};

TEST_F(AvatarChoiceTest, ConfirmingWithoutChoosingStoresIndexFourAndItsTableName) {
  Circular c = MakeCircular(5, 5, 10);
  c.manager->LoadNextScene(*c.confirm);
  // The default of -1 tells a missing key from a stored index.
  EXPECT_EQ(Prefs().GetInt("AvatarIndex", -1), 4);
  EXPECT_EQ(Prefs().GetString("AvatarName", ""), std::string(CircularViewManager::Names[4]));
  EXPECT_EQ(GameConstatnts::AvatarDebugIndex, 4);
  // The menu load is counted only after a few frames have run, as the list chooser's immediate
  // load is not assumed here.
  Frames(3);
  EXPECT_EQ(menuLoads, 1);
}

// Entry 2 of the name table is "Nour", which a blank field falls back to. The " Al " case shows
// that blanks are only looked for, not trimmed: the name is stored with its spaces.
TEST_F(AvatarChoiceTest, TheTypedNameUnlessItIsBlank) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  // A no-break space is as blank here as in the account fields.
  const Case cases[] = {{"Sam", "Sam"}, {"   ", "Nour"},  {" \t", "Nour"},
                        {"", "Nour"},   {" Al ", " Al "}, {"\xC2\xA0", "Nour"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.typed + "'");
    Circular made = MakeCircular(10, 5, 10);
    made.manager->ScrollToSelected(2);
    made.field->SetText(c.typed);
    made.manager->LoadNextScene(*made.confirm);
    EXPECT_EQ(Prefs().GetString("AvatarName", ""), c.stored);
    EXPECT_EQ(GameConstatnts::AvatarDebugName, c.stored);
    Frames(3); // the chooser's scene goes
  }
}

TEST_F(AvatarChoiceTest, IndicesAreReducedWhereReadAndStoredRaw) {
  // 5 pictures, 3 characters: index 7 shows character 1 (7 mod 3), whose name and picture are
  // entry 1; the raw 7 is what is stored.
  Circular c = MakeCircular(5, 3, 10);
  c.manager->ScrollToSelected(5 + 2);
  EXPECT_TRUE(c.characters[1]->IsActiveSelf());
  EXPECT_FALSE(c.characters[0]->IsActiveSelf());
  EXPECT_EQ(c.field->Placeholder(), std::string(CircularViewManager::Names[1]));
  EXPECT_EQ(c.image->Sprite(), "avatar_1");
  // N + 2 with as many characters as pictures: the same as 2.
  c.manager->OnChooseAvatar(5 + 2);
  // OnChooseAvatar reduces by the 5 pictures and not by the 3 characters: 7 mod 5 = 2, where
  // scrolling to the same raw index gave 7 mod 3 = 1.
  EXPECT_EQ(c.image->Sprite(), "avatar_2");
  EXPECT_EQ(c.field->Placeholder(), std::string(CircularViewManager::Names[2]));
  c.manager->LoadNextScene(*c.confirm);
  EXPECT_EQ(Prefs().GetInt("AvatarIndex", -1), 7);
  // With a blank name the table name is entry (7 mod N).
  EXPECT_EQ(Prefs().GetString("AvatarName", ""), std::string(CircularViewManager::Names[2]));
}

TEST_F(AvatarChoiceTest, ASecondConfirmIsIgnored) {
  Circular c = MakeCircular(5, 5, 10);
  c.manager->LoadNextScene(*c.confirm);
  EXPECT_FALSE(c.confirm->GetObject().IsActiveSelf());
  // 99 is a marker: a second confirm that still stored its index would overwrite it.
  Prefs().SetInt("AvatarIndex", 99);
  c.manager->ScrollToSelected(1); // no longer changes the pictures
  EXPECT_EQ(c.image->Sprite(), "");
  c.manager->LoadNextScene(*c.confirm);
  EXPECT_EQ(Prefs().GetInt("AvatarIndex", -1), 99);
  Frames(3);
  EXPECT_EQ(menuLoads, 1);
}

TEST_F(AvatarChoiceTest, OnlyBoxesWithBothAPictureAndANameAreFilled) {
  // With three pictures, index 2 is the last that has one. The name table does have an entry 3, so
  // box 3 goes without its name because the picture is lacking.
  Circular c = MakeCircular(3, 5, 12);
  EXPECT_EQ(c.manager->_images[2]->Sprite(), "avatar_2");
  EXPECT_EQ(c.manager->_texts[2]->Text(), std::string(CircularViewManager::Names[2]));
  EXPECT_EQ(c.manager->_images[3]->Sprite(), "");
  EXPECT_EQ(c.manager->_texts[3]->Text(), "");
}

// The list chooser.
class AvatarListTest : public AvatarChoiceTest {
 protected:
  // Builds an item template and a list that fills its items from it. The names and pictures are
  // set after the component is added, so no frame may run before this returns.
  RecycleAvatars& MakeList(std::vector<std::string> names, std::vector<std::string> pictures = {}) {
    engine::Scene& scene = world.GetScenes().GetActiveScene();
    engine::SceneObject& canvas = ui::MakeCanvas(scene, "Canvas");
    // The item template: a picture first, a label, a button.
    engine::RectTransform& item = ui::MakeNode(scene, "AvatarTemplate", canvas);
    item.Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 120});
    ui::MakePicture(scene, "Picture", item.GetObject(), "");
    ui::MakeLabel(scene, "Name", item.GetObject(), "");
    item.GetObject().AddComponent<engine::Button>();
    // The template is switched off so that it does not stand on the canvas as an item of its own.
    item.GetObject().SetActive(false);
    engine::SceneObject& listObject = ui::MakeNode(scene, "List", canvas).GetObject();
    // Three items of height 120 take 360 of the 600 units, so the lists in these tests fit without
    // scrolling.
    listObject.GetComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600});
    RecycleAvatars& list = listObject.AddComponent<RecycleAvatars>();
    list.AvatarTemplate = &item.GetObject();
    list.AvatarNames = std::move(names);
    list.KnownPictures = std::move(pictures);
    return list;
  }
  // Each item is a child of the grid named by its position, so position 1 is found as "1".
  engine::SceneObject* Item(RecycleAvatars& list, int i) {
    return list.layoutManager->Grid.Get()->FindChild(std::to_string(i));
  }
};

TEST_F(AvatarListTest, ItemsAppearAfterATenthOfASecondAndATapStoresTheName) {
  // Stored beforehand to show that a tap in this chooser changes the name and leaves the index
  // alone.
  Prefs().SetInt("AvatarIndex", 3);
  RecycleAvatars& list = MakeList({"Layla", "Omar", "Nour"});
  Frames(1);
  EXPECT_TRUE(list.AttachedScrap.empty());
  // One frame is about 0.017 s, still short of the tenth of a second; eight frames are about 0.133
  // s and past it.
  Frames(7);
  ASSERT_EQ(list.AttachedScrap.size(), 3u);
  engine::SceneObject* omar = Item(list, 1);
  EXPECT_EQ(omar->GetComponentInChildren<engine::Label>()->Text(), "Omar");
  // No known pictures were given, and the item then uses the avatar's name as its sprite.
  EXPECT_EQ(omar->GetChild(0)->GetComponent<engine::Picture>()->Sprite(), "Omar");
  omar->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(Prefs().GetString("AvatarName", ""), "Omar");
  EXPECT_EQ(GameConstatnts::AvatarDebugName, "Omar");
  EXPECT_EQ(Prefs().GetInt("AvatarIndex", -1), 3);
  // No frame has run since the click, so the click itself loads the menu.
  EXPECT_EQ(menuLoads, 1);
}

TEST_F(AvatarListTest, AHolderIsFilledOnceAndAMissingPictureShowsNone) {
  RecycleAvatars& list = MakeList({"Layla", "Omar"}, {"Layla"});
  Frames(8);
  RecycleAvatars::Holder& omar = static_cast<RecycleAvatars::Holder&>(*list.AttachedScrap[1]);
  EXPECT_EQ(omar.AvatarImage->Sprite(), "");
  EXPECT_EQ(omar.AvatarName->Text(), "Omar");
  // Bound again for another position, it keeps its first item.
  list.AvatarNames[1] = "Karim";
  // Both names change, so binding the holder again would show "Karim" whichever position it was
  // given.
  list.AvatarNames[0] = "Karim";
  list.UpdateScrap();
  EXPECT_EQ(omar.AvatarName->Text(), "Omar");
  // The tap stores the name the holder was filled with, not the one now in the list.
  omar.AvatarButton->Click();
  EXPECT_EQ(Prefs().GetString("AvatarName", ""), "Omar");
}

// The character chooser.
TEST_F(AvatarChoiceTest, TappingACharacterShowsItAndConfirmingStoresNothing) {
  engine::Scene& scene = world.GetScenes().GetActiveScene();
  engine::SceneObject& camera = scene.CreateObject("Camera");
  // The press below is given in screen points, and the main camera relates those to the
  // character's place in the world.
  camera.SetTag(engine::Camera::kMainCameraTag);
  camera.AddComponent<engine::Camera>();
  engine::SceneObject& host = scene.CreateObject("Chooser");
  host.SetTag(AvatarManager::kTag);
  AvatarManager& manager = host.AddComponent<AvatarManager>();
  engine::Label& name = host.AddComponent<engine::Label>();
  engine::Picture& picture = host.AddComponent<engine::Picture>();
  manager._text = &name;
  manager._image = &picture;
  manager._sprites = {"avatar_0", "avatar_1", "avatar_2"};
  // The table has to reach at least entry 14, the index the character carries.
  for (auto n : kCharacterAvatarNames) manager._names.emplace_back(n);
  engine::SceneObject& character = scene.CreateObject("Character");
  character.SetTag(AvatarClick::kTag);
  character.GetTransform().SetLocalPosition({0, 0, 5});
  character.AddComponent<engine::PointerArea>(glm::vec2(2.0f));
  AvatarClick& click = character.AddComponent<AvatarClick>();
  click._playerIndex = 14;
  // A fixed seed makes the opening random pick the same on each run.
  engine::Random::InitState(3);
  Frames(1);
  EXPECT_FALSE(name.Text().empty()); // a random pick at the start

  engine::Input& input = engine::Input::Of(world);
  // The character is straight ahead at x = 0, y = 0, with a pointer area 2 units wide, and this
  // point must land on it.
  input.PressPointer({640, 360});
  Frames(1);
  EXPECT_EQ(name.Text(), std::string(kCharacterAvatarNames[14]));
  EXPECT_EQ(picture.Sprite(), "avatar_2"); // 14 mod 3
  input.MovePointer({740, 420});
  Frames(1);
  // While the pointer is held, the character follows it; letting go puts it back exactly where it
  // was.
  EXPECT_NE(character.GetTransform().LocalPosition(), glm::vec3(0, 0, 5));
  input.ReleasePointer();
  Frames(1);
  EXPECT_EQ(character.GetTransform().LocalPosition(), glm::vec3(0, 0, 5));

  engine::Button& confirm = scene.CreateObject("Confirm").AddComponent<engine::Button>();
  manager.LoadNextScene(confirm);
  // The second confirm must not load the menu again.
  manager.LoadNextScene(confirm);
  Frames(3);
  EXPECT_EQ(menuLoads, 1);
  EXPECT_FALSE(Prefs().HasKey("AvatarName"));
  EXPECT_FALSE(Prefs().HasKey("AvatarIndex"));
}

} // namespace
} // namespace trix::testing

namespace trix::testing {
namespace {

// A seat with three skins.
class CharacterAssignerTest : public AvatarChoiceTest {
 protected:
  // Makes a seat with three skins, all switched off, but four pictures, so a result tells which of
  // the two lists limited an index. The flags must be set before the first frame, when the seat
  // makes its own choice.
  CharacterAssigner& MakeSeat(bool random, bool fromPrefs) {
    engine::SceneObject& seat = world.GetScenes().CreateObject("Seat");
    seat.AddComponent<engine::Picture>();
    CharacterAssigner& assigner = seat.AddComponent<CharacterAssigner>();
    for (int i = 0; i < 3; ++i) {
      // The vector keeps growing: a second seat in the same test has its skins at 3 to 5, not at 0
      // to 2.
      skins.push_back(&world.GetScenes().CreateObject("Skin" + std::to_string(i), &seat));
      skins.back()->SetActive(false);
      assigner._skins.emplace_back(skins.back());
    }
    assigner._sprites = {"avatar_0", "avatar_1", "avatar_2", "avatar_3"};
    assigner._isRandomSkin = random;
    assigner._isAssignFromPrefs = fromPrefs;
    return assigner;
  }
  std::vector<engine::SceneObject*> skins;
};

TEST_F(CharacterAssignerTest, TheFirstAssignmentWinsAndTheOtherSkinsGo) {
  // Set before the first frame: the seat is marked random, yet in a network game it has to wait
  // and stay at -1.
  GameConstatnts::IsNetwork = true; // the table assigns
  CharacterAssigner& seat = MakeSeat(true, false);
  Frames(1);
  EXPECT_EQ(seat.AvatarIndex(), -1);
  // There is a picture 3 but no skin 3, so the skins set the range. A refused index must not use
  // up the one assignment or destroy a skin.
  seat.AssignSkin(3); // outside: ignored
  EXPECT_EQ(seat.AvatarIndex(), -1);
  EXPECT_FALSE(skins[0]->IsDestroyed());
  seat.AssignSkin(1);
  seat.AssignSkin(2);
  EXPECT_EQ(seat.AvatarIndex(), 1);
  EXPECT_TRUE(skins[1]->IsActiveSelf());
  EXPECT_TRUE(skins[0]->IsDestroyed());
  EXPECT_TRUE(skins[2]->IsDestroyed());
}

TEST_F(CharacterAssignerTest, OfflineSeatsStartWithARandomSkinOrTheStoredPicture) {
  GameConstatnts::IsNetwork = false;
  CharacterAssigner& random = MakeSeat(true, false);
  Frames(1);
  // This test sets no seed, so it checks only that the pick is one of the three skins.
  EXPECT_GE(random.AvatarIndex(), 0);
  EXPECT_LT(random.AvatarIndex(), 3);

  Prefs().SetInt("AvatarIndex", 6);
  CharacterAssigner& first = MakeSeat(false, true);
  Frames(1);
  // Taking the stored avatar changes only the picture; no skin is assigned, so the index stays -1.
  EXPECT_EQ(first.AvatarIndex(), -1);
  // Reducing by the three skins would give 6 mod 3 = 0 and show "avatar_0" instead.
  EXPECT_EQ(first.GetComponent<engine::Picture>()->Sprite(), "avatar_2"); // 6 mod 4
}

} // namespace
} // namespace trix::testing
