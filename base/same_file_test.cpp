#include "base/same_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace pronix::base {
namespace {

struct stat At(dev_t dev, ino_t ino) {
  struct stat st = {};
  st.st_dev = dev;
  st.st_ino = ino;
  return st;
}

// Files of two file systems may share an inode number, as the roots of
// two ext4 file systems do (inode 2): only the device tells them apart.
TEST(SameFile, ComparesTheDeviceAsWellAsTheInode) {
  const dev_t one = makedev(8, 1), other = makedev(8, 2);
  EXPECT_TRUE(SameFile(At(one, 2), At(one, 2)));
  EXPECT_FALSE(SameFile(At(one, 2), At(other, 2)));
  EXPECT_FALSE(SameFile(At(one, 2), At(one, 3)));
  EXPECT_FALSE(SameFile(At(one, 2), At(other, 3)));
}

}  // namespace
}  // namespace pronix::base
