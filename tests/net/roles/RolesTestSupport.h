#pragma once
// Helpers of the role tests: free loopback ports, bounded polling, temporary folders.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "net/transport/NetworkLoop.h"

namespace Corvane::testing {

// A port free on loopback for both UDP and TCP (the roles listen on both with one number).
inline int FreePort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    int tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    const bool udpFree = port != 0 && bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(udp);
    close(tcp);
    if (udpFree) return port;
  }
  return 0;
}

// Polls the network until done() holds, at most about maxSeconds.
inline bool PollUntil(NetworkLoop& loop, const std::function<bool()>& done, double maxSeconds = 10.0) {
  const int rounds = static_cast<int>(maxSeconds / 0.01);
  for (int i = 0; i < rounds; ++i) {
    if (done()) return true;
    loop.Poll(0.01);
  }
  return done();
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
