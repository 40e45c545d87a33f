#pragma once
// What the client facade forwards to the property client addon.

#include <functional>
#include <string>

namespace Corvane {

class PropertyClientOperations {
 public:
  using IntCallback = std::function<void(int)>;
  using StringCallback = std::function<void(const std::string&)>;

  virtual ~PropertyClientOperations() = default;

  virtual void GetIntProperty(const std::string& name, int defaultValue, IntCallback onSuccess) = 0;
  virtual void GetStringProperty(const std::string& name, const std::string& defaultValue,
                                 StringCallback onSuccess) = 0;
};

} // namespace Corvane
