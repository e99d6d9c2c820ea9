// Whether two names lead to one file.
#pragma once

#include <sys/stat.h>

namespace pronix::base {

// Whether a and b, as stat(2) gives them, describe one file: the same
// inode on the same device. An inode number alone is shared by files of
// different file systems.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace pronix::base
