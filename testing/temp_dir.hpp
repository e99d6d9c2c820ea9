// A fresh folder for one test's files, and reading a file back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harness {

// Made under GoogleTest's temporary folder; removed with all it holds when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // The path of name inside the folder.
  std::string Path(std::string_view name) const;

  // Writes content to the file name inside the folder and returns its path.
  std::string Write(std::string_view name, std::string_view content) const;

  // Makes a FIFO name inside the folder and returns its path.
  std::string Fifo(std::string_view name) const;

 private:
  std::string path_;
};

// The whole content of a file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir);

}  // namespace harness
