// A fresh folder under the system's temporary folder for tests that need
// real files, on either platform; removed with its contents at the end.
#pragma once

#include <string>

namespace unit {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder, with the platform's separators.
  std::string File(const std::string& name) const;
  // Writes `bytes` as the whole content of `name`; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace unit
