#pragma once
// Helpers of the role tests: free loopback ports, bounded polling (tests/support), temporary folders.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "net/transport/NetworkLoop.h"
#include "tests/support/PollUntil.h"

namespace Corvane::testing {

// A port free on loopback for both UDP and TCP (the roles listen on both with one number).
// Ports come from below the kernel's ephemeral range, so no client socket of a test running
// beside this one can take the port between this call and the server's bind, and each is the
// first of a block of kPortBlock: a zone's pool (the ports after its own) stays inside its
// block. A block is held with a lock file for the life of the process, so parallel tests never
// get the same one; the kernel drops the lock when the process ends, however it ends.
inline constexpr int kPortBlock = 128;

inline bool PortBindsFree(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool free = true;
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = socket(AF_INET, type, 0);
    free = free && fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) close(fd);
  }
  return free;
}

inline int FreePort() {
  constexpr int kFirst = 10240;
  constexpr int kBlocks = (32768 - kFirst) / kPortBlock;
  static std::mutex guard;
  static std::vector<int> held; // lock files kept open until the process ends
  static int next = static_cast<int>(std::random_device{}() % kBlocks);
  const std::lock_guard<std::mutex> lock(guard);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trix-test-ports";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  for (int tried = 0; tried < kBlocks; ++tried) {
    const int port = kFirst + (next++ % kBlocks) * kPortBlock;
    const std::string file = (folder / (std::to_string(port) + ".lock")).string();
    const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !PortBindsFree(port)) {
      close(fd);
      continue;
    }
    held.push_back(fd);
    return port;
  }
  return 0;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device entropy;
    _path = std::filesystem::temp_directory_path() / ("trix-roles-" + std::to_string(entropy()));
    std::filesystem::create_directories(_path);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

} // namespace Corvane::testing
