#pragma once
// What the tests of whole online matches share: the executables, a folder for the fleet's
// files, starting trix-bot processes, and reading the contract lines they print.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/net/roles/RolesTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace trix::test {

using Corvane::testing::ChildProcess;

inline const std::string kMaster = TRIX_MASTER_EXE;
inline const std::string kZone = TRIX_ZONE_EXE;
inline const std::string kGame = TRIX_GAME_EXE;
inline const std::string kBot = TRIX_BOT_EXE;
// Fast enough for a short test under the sanitizers, slow enough for every frame to run.
inline const std::string kSpeed = "60";

struct Contract {
  std::string sharedPart; // chooser, kingdom, deal, scores
  int seat = -1;
};

inline std::vector<Contract> Contracts(const std::string& output) {
  static const std::regex line(R"re(\{"game":1,"contract":(\d+),(.*),"seat":(\d)\})re");
  std::vector<Contract> contracts;
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) contracts.push_back({m[1].str() + "," + m[2].str(), std::stoi(m[3].str())});
  }
  return contracts;
}

// Bot number i (name, avatar and seed from i), joining where, with extra options.
inline std::unique_ptr<ChildProcess> StartBot(int i, const std::vector<std::string>& where,
                                              const std::vector<std::string>& extra = {}) {
  std::vector<std::string> command = {
      kBot,      "--name", "Bot" + std::to_string(i), "--avatar", std::to_string(i % 5), "--speed", kSpeed,
      "--think", "0.1",    "--format=jsonl",          "--seed",   std::to_string(10 + i)};
  command.insert(command.end(), where.begin(), where.end());
  command.insert(command.end(), extra.begin(), extra.end());
  return std::make_unique<ChildProcess>(command);
}

// A folder of its own for the fleet's files, removed afterwards.
struct FleetFolder {
  FleetFolder()
      : path(std::filesystem::temp_directory_path() /
             ("trix-fleet-" + std::to_string(::getpid()) + "-" + std::to_string(Corvane::testing::FreePort()))) {
    std::filesystem::create_directories(path);
  }
  ~FleetFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Verbose logging into this folder, as a role's settings.
  std::string Log(const std::string& role) const {
    return "logLevel = \"Verbose\"\nlogPath = \"" + (path / (role + ".log")).string() + "\"\n";
  }
  std::filesystem::path path;
};

} // namespace trix::test
