#pragma once
// The preferences' text in the page's local storage, under one key per program.

#include <optional>
#include <string>

#include "engine/core/Preferences.h"

namespace engine::web {

class LocalStorage final : public PreferencesStore {
 public:
  explicit LocalStorage(std::string key) : _key(std::move(key)) {}
  std::string Name() const override { return "the page's local storage (" + _key + ")"; }
  std::optional<std::string> Read() const override;
  bool Write(const std::string& text) override;

 private:
  std::string _key;
};

} // namespace engine::web
