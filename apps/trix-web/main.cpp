// The game client in a browser tab: the same scenes as the window, drawn with WebGL on
// the page's canvas and driven by its animation frames. The page that loads it connects
// back to the master server that served it (its own host and port) unless its address
// names another with ?master=HOST:PORT; ?speed=X plays X times as fast and ?seed=N makes
// a run reproducible.
//
// The page asks the program how it stands through trix_state(): the loaded scenes, the
// drawn elements with their rectangles in CSS pixels (and their text), the frames drawn and
// run and the last one's time, the contracts played so far with their scores and this seat,
// and whether the table waits for this seat.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/trix/ClientScenes.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "engine/web/Backend.h"
#include "engine/web/LocalStorage.h"
#include "frontend/OnlineClient.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/TableObserver.h"

namespace {

// clang-format off
EM_JS(char*, trix_page_parameter, (const char* name), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const bytes = lengthBytesUTF8(value) + 1;
  const out = _malloc(bytes);
  stringToUTF8(value, out, bytes);
  return out;
});

EM_JS(char*, trix_page_host, (), {
  const host = location.hostname || "127.0.0.1";
  const port = location.port || (location.protocol === "https:" ? "443" : "80");
  const text = host + ":" + port;
  const bytes = lengthBytesUTF8(text) + 1;
  const out = _malloc(bytes);
  stringToUTF8(text, out, bytes);
  return out;
});
// clang-format on

std::string Take(char* text) {
  if (!text) return {};
  std::string value(text);
  std::free(text);
  return value;
}

std::string Parameter(const char* name) { return Take(trix_page_parameter(name)); }

struct Address {
  std::string host;
  int port = 0;
};

Address ParseAddress(const std::string& text) {
  Address address;
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return address;
  address.host = text.substr(0, colon);
  if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
    address.host = address.host.substr(1, address.host.size() - 2);
  }
  address.port = std::atoi(text.c_str() + colon + 1);
  return address;
}

// The contracts of this page's game, as the bots print them.
class ContractLog final : public trix::TableObserver {
 public:
  explicit ContractLog(engine::World& world) : _world(world) {}
  void OnDeal(int seed) override { _deal = seed; }
  void OnContractChosen(int chooser, trix::KingdomType) override { _chooser = chooser; }
  void OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) override {
    std::ostringstream line;
    line << "{\"kingdom\":\"" << trix::ToString(kingdom) << "\",\"chooser\":" << _chooser << ",\"deal\":" << _deal
         << ",\"seat\":" << LocalSeat() << ",\"scores\":[";
    for (std::size_t i = 0; i < scores.size(); ++i) line << (i ? "," : "") << scores[i];
    line << "]}";
    _lines.push_back(line.str());
  }
  void OnGameEnded() override { ++_gamesEnded; }

  const std::vector<std::string>& Lines() const { return _lines; }
  int GamesEnded() const { return _gamesEnded; }
  // Whether the table waits for this page's seat to play a card: when every card of the hand
  // may be played, all stand lifted alike and the look alone cannot tell.
  bool LocalTurn() const {
    const trix::GameManager* manager = Table();
    return manager && manager->IsLocalTurn();
  }

 private:
  const trix::GameManager* Table() const {
    engine::SceneObject* table = _world.GetScenes().FindWithTag(trix::GameManager::kTag);
    return table ? table->GetComponent<trix::GameManager>() : nullptr;
  }
  int LocalSeat() const {
    const trix::GameManager* manager = Table();
    return manager ? manager->LocalSeat() : -1;
  }

  engine::World& _world;
  int _deal = -1;
  int _chooser = -1;
  int _gamesEnded = 0;
  std::vector<std::string> _lines;
};

// Everything of the page's program; made once and kept for the page's life.
struct WebClient {
  trix::art::GameArt art;
  engine::World world;
  ContractLog contracts{world};
  std::unique_ptr<engine::web::Backend> backend;
  std::string state;
};

WebClient* client = nullptr; // the page's one program, for the page's calls

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* trix_state() {
  if (!client || !client->backend) return "{}";
  const engine::web::Backend& backend = *client->backend;
  const double ratio = backend.PixelRatio();
  std::ostringstream out;
  out << "{\"frames\":" << backend.FramesDrawn() << ",\"framesRun\":" << backend.FramesRun()
      << ",\"frameMs\":" << backend.LastFrameMilliseconds() << ",\"width\":" << backend.PixelWidth() / ratio
      << ",\"height\":" << backend.PixelHeight() / ratio << ",\"scenes\":[";
  engine::SceneManager& scenes = client->world.GetScenes();
  for (int i = 0; i < scenes.GetSceneCount(); ++i) {
    out << (i ? "," : "") << "\"" << Escaped(scenes.GetSceneAt(i).Name()) << "\"";
  }
  out << "],\"items\":[";
  bool first = true;
  for (const engine::web::DrawnItem& item : backend.Layout()) {
    if (!item.object) continue;
    out << (first ? "" : ",") << "{\"name\":\"" << Escaped(item.object->GetName())
        << "\",\"x\":" << item.bounds.x / ratio << ",\"y\":" << item.bounds.y / ratio
        << ",\"w\":" << item.bounds.w / ratio << ",\"h\":" << item.bounds.h / ratio
        << ",\"world\":" << (item.world ? "true" : "false");
    if (const auto* label = item.object->GetComponent<engine::Label>())
      out << ",\"text\":\"" << Escaped(label->Text()) << "\"";
    out << "}";
    first = false;
  }
  out << "],\"contracts\":[";
  const auto& lines = client->contracts.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? "," : "") << lines[i];
  out << "],\"gamesEnded\":" << client->contracts.GamesEnded()
      << ",\"localTurn\":" << (client->contracts.LocalTurn() ? "true" : "false") << "}";
  client->state = out.str();
  return client->state.c_str();
}

// The last frame's milliseconds, cheap enough to ask every animation frame (benchmarks).
extern "C" EMSCRIPTEN_KEEPALIVE double trix_frame_ms() {
  return client && client->backend ? client->backend->LastFrameMilliseconds() : 0.0;
}

int main() {
  const std::string seed = Parameter("seed");
  if (!seed.empty()) {
    engine::Random::InitState(std::strtoull(seed.c_str(), nullptr, 10));
  } else {
    engine::Random::InitFromEnvironmentOrEntropy();
  }
  client = new WebClient();
  engine::World& world = client->world;
  world.SetPreferences(
      std::make_unique<engine::Preferences>(std::make_unique<engine::web::LocalStorage>("trix.preferences")));
  const std::string speed = Parameter("speed");
  if (!speed.empty()) world.GetLoop().SetTimeScale(std::atof(speed.c_str()));
  client->backend = std::make_unique<engine::web::Backend>(
      world, engine::web::BackendOptions{.canvas = "#canvas",
                                         .art = &client->art,
                                         .soundPreference = std::string(trix::GameConstatnts::IsMusicEnabledKey)});
  if (!client->backend->Ok()) {
    std::fprintf(stderr, "trix: %s\n", client->backend->Error().c_str());
    EM_ASM(
        {
          if (Module.onFailure) Module.onFailure(UTF8ToString($0));
        },
        client->backend->Error().c_str());
    return 1;
  }
  std::string master = Parameter("master");
  if (master.empty()) master = Take(trix_page_host());
  const Address address = ParseAddress(master);
  trix::AddClientApi(world, address.host, address.port);
  trix::ClientSceneOptions scenes;
  scenes.observer = &client->contracts;
  trix::RegisterClientScenes(world, scenes);
  world.GetScenes().LoadScene(trix::StartScene());
  client->backend->Run();
  EM_ASM({
    if (Module.onStarted) Module.onStarted();
  });
  return 0;
}
