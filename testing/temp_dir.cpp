/*
 * Makes a fresh folder per test with mkdtemp, writes files and FIFOs into it by name, and reads
 * files and listings back. Failures are reported to GoogleTest rather than thrown, and the folder
 * is removed when the object goes.
 */
#include "testing/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace harness {

TempDir::TempDir() {
  std::string pattern = ::testing::TempDir() + "pronix_test_XXXXXX";
  // mkdtemp fills in the X's in place, so pattern becomes the folder's real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder like " << pattern << ": "
                  << std::strerror(errno);
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left as it is.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name,
                           std::string_view content) const {
  const std::string path = Path(name);
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushing checks that the bytes reached the file; the path is returned even on failure.
  if (!out.flush()) ADD_FAILURE() << "cannot write " << path;
  return path;
}

std::string TempDir::Fifo(std::string_view name) const {
  const std::string path = Path(name);
  if (mkfifo(path.c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot make a FIFO " << path << ": "
                  << std::strerror(errno);
  }
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  // Sorted because directory_iterator gives names in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace harness
