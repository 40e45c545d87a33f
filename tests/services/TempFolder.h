/*
 * Creates a uniquely named directory on construction and deletes it with its contents on
 * destruction. If creation fails, the path stays empty and File() returns the bare name.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed with the object.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace trix::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trix-services-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) _path = pattern;
  }
  ~TempFolder() {
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::string File(const std::string& name) const { return (_path / name).string(); }

 private:
  std::filesystem::path _path;
};

} // namespace trix::test
