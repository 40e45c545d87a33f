#pragma once
// HandlerSet: the handlers one owner (an addon) registered, remembered so that removing
// them needs no second list of types. RemoveAll() unregisters them, last first; so does
// the destructor. The endpoints are held weakly: one that is already gone is skipped.
//
//   void RegisterNetworkHandlers() override {
//     _handlers.Add(Server(), P::RequestPing, [this](NetworkMessage& m) { OnPing(m); });
//   }
//   void UnregisterNetworkHandlers() override { _handlers.RemoveAll(); }

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "net/transport/HandlerHost.h"

namespace Corvane {

class HandlerSet {
 public:
  HandlerSet() = default;
  ~HandlerSet() { RemoveAll(); }
  HandlerSet(const HandlerSet&) = delete;
  HandlerSet& operator=(const HandlerSet&) = delete;

  // Registers handler for msgType on host (replacing the type's handler there) and remembers it.
  void Add(HandlerHost& host, std::uint16_t msgType, NetworkMessageHandler handler) {
    host.RegisterHandler(msgType, std::move(handler));
    _entries.push_back({host._registry, msgType});
  }

  void RemoveAll() {
    while (!_entries.empty()) {
      const Entry entry = std::move(_entries.back());
      _entries.pop_back();
      if (auto registry = entry.registry.lock()) registry->Unregister(entry.msgType);
    }
  }

  bool Empty() const { return _entries.empty(); }

 private:
  struct Entry {
    std::weak_ptr<HandlerRegistry> registry;
    std::uint16_t msgType = 0;
  };
  std::vector<Entry> _entries;
};

} // namespace Corvane
