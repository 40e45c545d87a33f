/*
 * Runs a real master server and, if asked for, a zone server as child processes, and plays the
 * client inside the test against them. The server half writes its settings to a fresh temporary
 * folder, starts the processes and keeps track of the game servers the zone spawns, so that tests
 * can stop or kill them. The fixture half builds a world on a manual clock, loads the client's
 * screens into it and presses, types and reads as a player would. Nothing moves unless a test
 * steps it: each step runs one frame and then polls the network. Start must come before the other
 * fixture calls.
 */
#include "OnlineFixture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "../../net/roles/RolesTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"
#include "frontend/ClientScenes.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineClient.h"
#include "frontend/OnlineEntry.h"
#include "frontend/OnlineScenes.h"
#include "net/transport/NetworkLoop.h"
#include "presentation/TableScene.h"
#include "table/SceneNames.h"

namespace trix::test {

namespace fs = std::filesystem;
using Corvane::testing::ChildProcess;

namespace {

// Goes into both master.toml and game.toml, so the spawned game servers hold the same id as the
// master.
const char* kSecret = "online-screens-test-registration";

// The temporary stream closes at the end of the statement, so the file is complete before a server
// is launched to read it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Escapes nothing, so the path must hold no quote or backslash.
std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The children of a process, read from /proc (the zone's game servers).
std::vector<int> ChildrenOf(int parent) {
  std::vector<int> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only names made of digits alone are processes; /proc holds other entries too.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process can exit between the listing and this read; it is then passed over.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // For "12 (my game) S 7 ..." the rest is " S 7 ...", which gives state S and parent 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    // State Z is a process that has exited but is not yet collected by its parent, so it does not
    // count as running.
    if (ppid == parent && state != "Z") children.push_back(std::stoi(name));
  }
  return children;
}

// Signal 0 delivers nothing and only asks whether the pid exists. An exited process still counts
// until its parent has collected it.
bool Alive(int pid) { return kill(pid, 0) == 0; }

// Skips destroyed and inactive objects, so a hidden button cannot be clicked by its name. Returns
// null when nothing matches.
engine::SceneObject* FindInLoadedScenes(engine::SceneManager& scenes, const std::string& name) {
  // The newest scene first: windows hold names the screen below also has ("LoginButton").
  for (int i = scenes.GetSceneCount() - 1; i >= 0; --i) {
    engine::Scene& scene = scenes.GetSceneAt(i);
    if (!scene.IsValid()) continue;
    for (engine::SceneObject* object : scene.Objects()) {
      if (!object->IsDestroyed() && object->IsActiveInHierarchy() && object->GetName() == name) return object;
    }
  }
  return nullptr;
}

} // namespace

// On failure returns false with the failed server's output in error. Whatever was already started
// keeps running until Stop.
bool ServerFleet::Start(const OnlineOptions& options, std::string& error) {
  std::random_device entropy;
  _folder = fs::temp_directory_path() / ("trix-online-" + std::to_string(entropy()));
  fs::create_directories(_folder);
  // Both ports are chosen before any file is written, because the zone's settings name the
  // master's port as well as its own.
  _masterPort = Corvane::testing::FreePort();
  _zonePort = Corvane::testing::FreePort();
  Write(_folder / "master.toml", "ip = \"127.0.0.1\"\nport = " + std::to_string(_masterPort) +
                                     "\nallowGuests = " + std::string(options.allowGuests ? "true" : "false") +
                                     "\nguestName = \"Guest\"\ngameServerRegistrationId = \"" + kSecret +
                                     "\"\ndatabasePath = " + Quoted(_folder / "accounts.s3db") +
                                     "\nlogPath = " + Quoted(_folder / "master.log") + "\n");
  // The test's own settings are appended as they stand, so they must be whole lines that do not
  // repeat the keys above.
  Write(_folder / "game.toml", "maxPlayers = 4\ncloseWhenEmpty = true\ngameServerRegistrationId = \"" +
                                   std::string(kSecret) + "\"\nlogPath = " + Quoted(_folder / "game.log") + "\n" +
                                   options.gameSettings);
  Write(_folder / "zone.toml", "zoneServerIp = \"127.0.0.1\"\nzoneServerPort = " + std::to_string(_zonePort) +
                                   "\nmasterServerIp = \"127.0.0.1\"\nmasterServerPort = " +
                                   std::to_string(_masterPort) + "\ngameServerBinaryPath = " + Quoted(TRIX_GAME_EXE) +
                                   "\ngameServerConfig = " + Quoted(_folder / "game.toml") +
                                   "\nmaxGameServers = 8\nlogPath = " + Quoted(_folder / "zone.log") + "\n");
  _master = std::make_unique<ChildProcess>(
      std::vector<std::string>{TRIX_MASTER_EXE, "--config", (_folder / "master.toml").string()});
  // The zone is launched only after the master has reported its start, so it finds a master to
  // register with.
  if (!_master->WaitForOutput("Master server started")) {
    error = "trix-master: " + _master->Output() + _master->Errors();
    return false;
  }
  if (options.withZone) {
    _zone = std::make_unique<ChildProcess>(
        std::vector<std::string>{TRIX_ZONE_EXE, "--config", (_folder / "zone.toml").string()});
    if (!_zone->WaitForOutput("Zone server started")) {
      error = "trix-zone: " + _zone->Output() + _zone->Errors();
      return false;
    }
  }
  return true;
}

// Game servers go first, while the zone is still there as the parent by which they are found.
void ServerFleet::Stop() {
  StopGameServers();
  StopProcess(_zone);
  StopProcess(_master);
}

// Asks first, and kills only if the process has not exited in time. The pointer is null
// afterwards, so Stop after StopMaster passes over the master.
void ServerFleet::StopProcess(std::unique_ptr<ChildProcess>& process) {
  if (!process) return;
  process->Signal(SIGTERM);
  if (!process->WaitForExit(10)) process->Signal(SIGKILL);
  process->WaitForExit(5);
  process.reset();
}

void ServerFleet::StopMaster() { StopProcess(_master); }

// Asks the system anew on each call; the result is empty when there is no zone.
std::vector<int> ServerFleet::GameServerPids() const {
  std::vector<int> pids;
  if (_zone && _zone->Pid() > 0) pids = ChildrenOf(_zone->Pid());
  return pids;
}

// Remembers each pid once seen. If the zone dies, its children get another parent and could no
// longer be found through it, so StepUntil calls this on every round.
void ServerFleet::NoteGameServers() {
  for (int pid : GameServerPids()) {
    if (std::find(_gamePids.begin(), _gamePids.end(), pid) == _gamePids.end()) _gamePids.push_back(pid);
  }
}

void ServerFleet::StopGameServers() {
  NoteGameServers();
  for (int pid : _gamePids) {
    if (Alive(pid)) kill(pid, SIGTERM);
  }
  // One deadline is shared by all the servers: if the first uses up the 5 seconds, any other still
  // alive is killed without further waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int pid : _gamePids) {
    while (Alive(pid) && std::chrono::steady_clock::now() < deadline) usleep(10000);
    if (Alive(pid)) kill(pid, SIGKILL);
  }
}

// Unlike StopGameServers, gives the servers no chance to say goodbye, so clients can notice the
// loss only by the silence. Does not wait for the exits.
void ServerFleet::KillGameServers() {
  NoteGameServers();
  for (int pid : _gamePids) {
    if (Alive(pid)) kill(pid, SIGKILL);
  }
}

// The servers come first, since the preferences file needs their folder and the client API needs
// the master's port. If they fail, the assertion leaves the world unbuilt.
void OnlineFixture::Start(const OnlineOptions& options) {
  std::string error;
  ASSERT_TRUE(_servers.Start(options, error)) << error;
  // The sink holds this fixture, so TearDown has to take it away again.
  engine::Debug::SetSink([this](engine::LogType, std::string_view line) { _log.emplace_back(line); });
  _world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
  _world->SetPreferences(std::make_unique<engine::Preferences>(_servers.Folder() / "preferences.toml"));
  auto& scenes = _world->GetScenes();
  // The client's own screens: the menu with its online entry, the online screens, the table
  // (its local seat played by the computer through the real card input).
  RegisterFrontendScenes(scenes, {.entryScreen = BuildOnlineEntry});
  RegisterOnlineScenes(scenes);
  RegisterTableScene(scenes, {.computerStandsIn = true, .standInThinkSeconds = 0.2});
  _api = &AddClientApi(*_world, "127.0.0.1", _servers.MasterPort());
  // The zone registers with the master shortly after it starts.
  if (options.withZone) StepFrames(30);
}

// The world goes while the sink is still in place, so lines logged during its destruction have
// somewhere to go. After a failure the folder stays, with the servers' settings and logs.
void OnlineFixture::TearDown() {
  _world.reset();
  engine::Debug::SetSink({});
  const bool keep = HasFailure();
  const fs::path folder = _servers.Folder();
  _servers.Stop();
  std::error_code ignored;
  if (!keep && !folder.empty()) fs::remove_all(folder, ignored);
}

// The limit is in real seconds, while each round advances the world by 1/60 second: 6 seconds of
// world time take 360 rounds, however long those last. The condition is tested first, so one that
// already holds costs no frame.
bool OnlineFixture::StepUntil(const std::function<bool()>& done, double maxSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    _world->GetLoop().StepFrame(1.0 / 60.0);
    Corvane::NetworkLoop::Default().Poll(0.002);
    _servers.NoteGameServers();
  }
  return true;
}

// Counts frames, not real time: 30 frames are half a second of world time.
void OnlineFixture::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    _world->GetLoop().StepFrame(1.0 / 60.0);
    Corvane::NetworkLoop::Default().Poll(0.002);
  }
}

// Names the active scene only; a window open over it is asked for with WindowOpen.
std::string OnlineFixture::Screen() { return _world->GetScenes().GetActiveScene().Name(); }

bool OnlineFixture::WindowOpen(const std::string& name) {
  engine::Scene* scene = _world->GetScenes().GetSceneByName(name);
  return scene && scene->IsValid();
}

// A failed assertion here ends only this helper; the calling test carries on with the failure
// recorded.
void OnlineFixture::Click(const std::string& objectName) {
  StepFrames(1); // the layout of what has just loaded
  engine::SceneObject* object = FindInLoadedScenes(_world->GetScenes(), objectName);
  ASSERT_NE(object, nullptr) << "no active object named " << objectName;
  Click(*object);
}

// Goes through the pointer input instead of calling the button's handler. Press and release each
// get their own frame.
void OnlineFixture::Click(engine::SceneObject& target) {
  engine::SceneObject* object = &target;
  const std::string& objectName = target.GetName();
  auto* rect = object->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr) << objectName << " has no rectangle";
  const engine::ScreenRect box = rect->GetScreenRect();
  const float height = static_cast<float>(engine::Screen::Of(*_world).Height());
  // The pointer's space is y-up from the bottom left.
  const glm::vec2 point{box.x + box.width * 0.5f, height - (box.y + box.height * 0.5f)};
  auto& input = engine::Input::Of(*_world);
  input.PressPointer(point);
  StepFrames(1);
  input.ReleasePointer();
  StepFrames(1);
}

// The click gives the field its focus. Existing text is not cleared first, and an empty text with
// submit only presses the key.
void OnlineFixture::Type(const std::string& fieldName, const std::string& text, bool submit) {
  Click(fieldName);
  auto& input = engine::Input::Of(*_world);
  if (!text.empty()) input.TypeText(text);
  if (submit) input.PressKey(engine::Key::Submit);
  StepFrames(1);
}

void OnlineFixture::PressBack() {
  engine::Input::Of(*_world).PressBackKey();
  StepFrames(1);
}

// Gives an empty string while the window, its dialog or its label is absent, so it can be polled
// in StepUntil before the window has loaded.
std::string OnlineFixture::AlertTitle() {
  if (!WindowOpen(trix::kAlertDialogScene)) return "";
  auto* object = _world->GetScenes().FindObject("AlertDialog");
  auto* dialog = object ? object->GetComponent<Corvane::AlertDialog>() : nullptr;
  return dialog && dialog->titleText ? dialog->titleText->Text() : "";
}

std::string OnlineFixture::AlertMessage() {
  if (!WindowOpen(trix::kAlertDialogScene)) return "";
  auto* object = _world->GetScenes().FindObject("AlertDialog");
  auto* dialog = object ? object->GetComponent<Corvane::AlertDialog>() : nullptr;
  return dialog && dialog->messageText ? dialog->messageText->Text() : "";
}

std::string OnlineFixture::LoadingMessage() {
  if (!WindowOpen(trix::kLoadingDialogScene)) return "";
  auto* object = _world->GetScenes().FindObject("LoadingDialog");
  auto* dialog = object ? object->GetComponent<Corvane::LoadingDialog>() : nullptr;
  return dialog && dialog->messageText ? dialog->messageText->Text() : "";
}

// Calls the accept handler directly, then waits for the window to go, so that a later check cannot
// read the old alert.
void OnlineFixture::DismissAlert() {
  auto* object = _world->GetScenes().FindObject("AlertDialog");
  ASSERT_NE(object, nullptr);
  object->GetComponent<Corvane::AlertDialog>()->OnAcceptButtonPressed();
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen(trix::kAlertDialogScene); }));
}

// With silently the servers are killed outright, otherwise they are asked to stop; both must end
// in the same way.
void OnlineFixture::ExpectLosingTheGameServerReturnsToTheMenu(bool silently) {
  StepFrames(30);
  if (silently) {
    _servers.KillGameServers();
  } else {
    StopGameServers();
  }
  // A silent game server is noticed within seconds, not after ENet's own half minute.
  ASSERT_TRUE(StepUntil([&] { return Screen() == "Menu"; }, 15.0));
  // Losing the game server has to end the master connection too, hence both lines.
  EXPECT_TRUE(Logged("Disconnected from Game Server"));
  EXPECT_TRUE(Logged("Disconnected from Master Server"));
  EXPECT_FALSE(Api().GetMasterServerClient()->client->IsConnected());
  // The menu says what happened.
  ASSERT_TRUE(StepUntil([&] { return WindowOpen(trix::kAlertDialogScene); }));
  EXPECT_EQ(AlertTitle(), "ERROR");
  EXPECT_EQ(AlertMessage(), "The connection to the game server was lost.");
}

// Matches a whole line exactly, anywhere in the log since Start, so an earlier occurrence also
// counts.
bool OnlineFixture::Logged(const std::string& line) const {
  return std::find(_log.begin(), _log.end(), line) != _log.end();
}

// A second client outside the world, aimed at the same master. It is not connected until
// ConnectAsGuest.
std::unique_ptr<TrixClientAPI> OnlineFixture::OtherPlayer() {
  auto api = std::make_unique<TrixClientAPI>();
  api->masterServerIp = "127.0.0.1";
  api->masterServerPort = _servers.MasterPort();
  api->Start();
  return api;
}

// Logs in only once connected. The error callbacks do nothing, so a refusal shows as false after
// StepUntil's time limit.
bool OnlineFixture::ConnectAsGuest(TrixClientAPI& api) {
  bool connected = false;
  bool entered = false;
  api.ConnectToMasterServer([&] { connected = true; }, [] {});
  if (!StepUntil([&] { return connected; })) return false;
  api.LoginAsGuest([&] { entered = true; }, [](Corvane::LoginError) {});
  return StepUntil([&] { return entered; });
}

} // namespace trix::test
