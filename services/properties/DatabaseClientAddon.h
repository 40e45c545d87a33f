#pragma once
// The client side of the property service, on the master-server connection.
// Answers name no key: one pending callback per kind, replaced by a newer request.

#include "net/client/PropertyClientOperations.h"
#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class DatabaseClientAddon : public Corvane::ClientAddon, public Corvane::PropertyClientOperations {
 public:
  void GetIntProperty(const std::string& name, int defaultValue, IntCallback onSuccess) override;
  void GetStringProperty(const std::string& name, const std::string& defaultValue, StringCallback onSuccess) override;

  void RegisterNetworkHandlers() override;

  virtual void OnResponseIntProperty(Corvane::NetworkMessage& message);
  virtual void OnResponseStringProperty(Corvane::NetworkMessage& message);

  IntCallback onReceivedIntProperty;
  StringCallback onReceivedStringProperty;
};

} // namespace trix
