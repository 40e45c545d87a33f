#pragma once
// Player: a server's record of one connection that has identified itself.

#include <string>

#include "net/transport/NetworkConnection.h"

namespace Corvane {

struct Player {
  ConnectionPtr connection;
  std::string name;
};

} // namespace Corvane
