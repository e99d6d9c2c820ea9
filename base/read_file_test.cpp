#include "base/read_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/quote.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace pronix::base {
namespace {

class ReadFileTest : public ::testing::Test {
 protected:
  harness::TempDir tmp_;
};

// Larger than any first guess at the size, and through a FIFO, whose size
// is not known in advance.
TEST_F(ReadFileTest, ReadsWholeFilesOfAnySize) {
  std::string content(300000, '.');
  content += "\n## [9.9]\n";
  std::string got;
  EXPECT_EQ(ReadFile(tmp_.Write("big", content), &got), Error());
  EXPECT_TRUE(got == content) << got.size() << " bytes";

  const std::string fifo = tmp_.Fifo("fifo");
  const auto writer = harness::WriteToFifo(fifo, content);
  std::string piped;
  const Error err = ReadFile(fifo, &piped);
  if (!err.ok()) writer->Kill(SIGKILL);  // it may still wait for a reader
  EXPECT_EQ(err, Error());
  EXPECT_TRUE(piped == content) << piped.size() << " bytes";
  writer->Wait();
}

// Whether the process pid sleeps, as it does while it waits in a read.
bool Sleeping(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(") ");
  return end != std::string::npos && line.compare(end + 2, 1, "S") == 0;
}

// What the kernel says the process pid waits in.
std::string WaitChannel(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  std::getline(wchan, channel);
  return channel;
}

// Whether the process pid waits in the open of a FIFO for a writer.
bool WaitsForAWriter(pid_t pid) {
  return WaitChannel(pid) == "wait_for_partner";
}

// Waits, for at most 10 seconds, until pid is as waits(pid) says.
bool Await(bool (*waits)(pid_t), pid_t pid) {
  for (int i = 0; i < 10000; ++i) {
    if (waits(pid)) return true;
    usleep(1000);
  }
  return false;
}

int signalled = -1;  // the pipe that the handler below writes to

// Where ReadFile of a FIFO waits when the writer below interrupts it: in
// the open, for a writer, or in a read, for the text.
enum class Waiting { kInOpen, kInRead };

// ReadFile of a FIFO, interrupted once where it waits by a signal whose
// handler asks for no restart, reads what a writer then writes into the
// FIFO, and the writer writes it all. The writer sends the signal once
// this process waits there and learns through a pipe that the handler ran
// (so the open or the read has failed with EINTR) before it goes on: in a
// read, it has opened its end already and writes; in the open, it opens
// its end only once this process waits again, for without a reader
// waiting its open fails at once.
void ExpectReadThroughASignal(const std::string& fifo, Waiting where,
                              const std::string& text) {
  int handler_pipe[2];
  if (pipe2(handler_pipe, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
  signalled = handler_pipe[1];
  struct sigaction on = {}, old = {};
  on.sa_handler = [](int) { (void)!write(signalled, "s", 1); };
  sigemptyset(&on.sa_mask);
  on.sa_flags = 0;
  sigaction(SIGUSR1, &on, &old);
  const pid_t reader = getpid();
  harness::Process writer(
      [&] {
        int fd = -1;
        if (where == Waiting::kInRead) {
          fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
          if (fd < 0) return 2;
        }
        if (!Await(where == Waiting::kInRead ? Sleeping : WaitsForAWriter,
                   reader)) {
          return 3;
        }
        kill(reader, SIGUSR1);
        pollfd ran = {handler_pipe[0], POLLIN, 0};
        if (poll(&ran, 1, 10000) != 1) return 4;
        if (where == Waiting::kInOpen) {
          Await(WaitsForAWriter, reader);
          fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd < 0) return 5;  // no reader: it gave up
        }
        return write(fd, text.data(), text.size()) ==
                       static_cast<ssize_t>(text.size())
                   ? 0
                   : 6;
      },
      std::chrono::seconds(30));
  std::string got;
  const Error err = ReadFile(fifo, &got);
  sigaction(SIGUSR1, &old, nullptr);
  if (!err.ok()) writer.Kill(SIGKILL);  // it may still wait for a reader
  const std::string what =
      where == Waiting::kInRead ? "in a read" : "in the open";
  EXPECT_EQ(err, Error()) << what;
  EXPECT_EQ(got, text) << what;
  EXPECT_EQ(writer.Wait().status, 0) << what;
  close(handler_pipe[0]);
  close(handler_pipe[1]);
}

// The read of a FIFO whose writer has not written yet is taken up again.
TEST_F(ReadFileTest, ReadsOnAfterASignal) {
  ExpectReadThroughASignal(tmp_.Fifo("fifo"), Waiting::kInRead, "## [3.1]\n");
}

// The open of a FIFO whose writer comes late is tried again.
TEST_F(ReadFileTest, OpensAgainAfterASignal) {
  ExpectReadThroughASignal(tmp_.Fifo("fifo"), Waiting::kInOpen, "## [3.2]\n");
}

class ReadRegularFileTest : public ::testing::Test {
 protected:
  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
};

TEST_F(ReadRegularFileTest, ReadsRegularFilesWhole) {
  for (const std::string& content :
       {std::string(), std::string("## [1.0]\n"), std::string(200000, 'x')}) {
    const std::string path = dir_ + "/file";
    std::ofstream(path, std::ios::binary) << content;
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(path, &got), Error());
    EXPECT_EQ(got, content);
  }
}

// A FIFO without a writer would block the open, /dev/zero would fill
// memory: each is refused at once and *out is left alone.
TEST_F(ReadRegularFileTest, RefusesWhatIsNotARegularFile) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file, err;
  } cases[] = {
      {fifo, "read " + fifo + ": not a regular file"},
      {"/dev/zero", "read /dev/zero: not a regular file"},
      {"/dev/null", "read /dev/null: not a regular file"},
      {dir_, "read " + dir_ + ": is a directory"},
      {dir_ + "/none", "open " + dir_ + "/none: no such file or directory"},
  };
  for (const Case& c : cases) {
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(c.file, &got).message(), c.err);
    EXPECT_EQ(got, "old") << c.file;
  }
}

// Opening a device can act on it: a tape rewinds, a watchdog starts. So
// what is no regular file is refused before it is opened; inotify sees
// every open of the FIFO and of the device node, through a link too.
TEST_F(ReadRegularFileTest, RefusesWithoutOpening) {
  const std::string fifo = dir_ + "/fifo", link = dir_ + "/link",
                    device = dir_ + "/zero";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  std::vector<std::string> watched = {fifo};
  std::vector<std::string> files = {fifo, link};
  // As root, a node of the zero device of its own.
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
    watched.push_back(device);
    files.push_back(device);
  }
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const std::string& file : watched) {
    ASSERT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0) << file;
  }
  for (const std::string& file : files) {
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(file, &got).message(),
              "read " + file + ": not a regular file");
    EXPECT_EQ(got, "old") << file;
  }
  alignas(inotify_event) char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "an open was seen";
  EXPECT_EQ(errno, EAGAIN);
  close(watch);
}

using Reader = Error (*)(std::string_view, std::string*);
const std::pair<const char*, Reader> kReaders[] = {
    {"ReadFile", &ReadFile},
    {"ReadRegularFile", [](std::string_view file, std::string* out) {
       return ReadRegularFile(file, out);
     }}};

// The files of /proc report a size of 0 and have content all the same.
TEST(ReadFiles, ReadFilesThatReportNoSize) {
  for (const auto& [name, reader] : kReaders) {
    for (const std::string file : {"/proc/version", "/proc/self/cmdline"}) {
      struct stat st;
      ASSERT_EQ(stat(file.c_str(), &st), 0);
      ASSERT_TRUE(S_ISREG(st.st_mode));
      ASSERT_EQ(st.st_size, 0) << file;
      const std::string want = harness::ReadFile(file);
      ASSERT_NE(want, "") << file;
      std::string got;
      EXPECT_EQ(reader(file, &got), Error()) << name << " " << file;
      EXPECT_EQ(got, want) << name << " " << file;
    }
  }
}

// The descriptors open now.
std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    fds.push_back(e.path().filename().string());
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

// Whatever a read comes to, it leaves no descriptor open.
TEST_F(ReadRegularFileTest, CloseWhatTheyOpen) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string files[] = {tmp_.Write("file", "## [1.0]\n"),
                               tmp_.Write("empty", ""),
                               dir_,
                               dir_ + "/none",
                               "/proc/version",
                               "/dev/null",
                               fifo};
  for (const auto& [name, reader] : kReaders) {
    for (const std::string& file : files) {
      // ReadFile would wait for a writer.
      if (reader == &ReadFile && file == fifo) continue;
      const std::vector<std::string> before = OpenDescriptors();
      std::string got;
      (void)reader(file, &got);
      EXPECT_EQ(OpenDescriptors(), before) << name << " " << file;
    }
  }
}

// What a file that was regular when it was looked at is swapped for
// before it is opened.
enum class Swap { kFifo, kFolder, kDevice };
Swap swapTo = Swap::kFifo;
void SwapFile(const std::string& path) {
  unlink(path.c_str());
  switch (swapTo) {
    case Swap::kFifo:
      mkfifo(path.c_str(), 0600);
      break;
    case Swap::kFolder:
      mkdir(path.c_str(), 0700);
      break;
    case Swap::kDevice:
      if (symlink("/dev/zero", path.c_str()) != 0) {
        ADD_FAILURE() << "symlink to /dev/zero at " << path;
      }
      break;
  }
}

// The file is swapped between the look at the name and the open: what was
// opened is looked at again and refused, without waiting on a FIFO or
// reading a device, and its descriptor is closed.
TEST_F(ReadRegularFileTest, RefusesWhatWasSwappedInBeforeTheOpen) {
  const std::string file = dir_ + "/unit";
  struct Case {
    Swap to;
    std::string err;
  } cases[] = {
      {Swap::kFifo, "read " + file + ": not a regular file"},
      {Swap::kFolder, "read " + file + ": is a directory"},
      {Swap::kDevice, "read " + file + ": not a regular file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(file);
    tmp_.Write("unit", "## [1.0]\n");
    swapTo = c.to;
    const std::vector<std::string> before = OpenDescriptors();
    const BeforeOpen old = SetBeforeOpenForTesting(&SwapFile);
    std::string got = "old";
    alarm(20);  // a FIFO opened to wait on would wait for ever
    const Error err = ReadRegularFile(file, &got);
    alarm(0);
    SetBeforeOpenForTesting(old);
    EXPECT_EQ(err.message(), c.err);
    EXPECT_EQ(got, "old") << c.err;
    EXPECT_EQ(OpenDescriptors(), before) << c.err;
  }
}

// Where a descriptor of this process leads.
std::string Target(const std::string& fd) {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/fd/" + fd, ignored);
}

// A program started while a read waits hands on no descriptor of the
// file: ls lists what it inherited, once the FIFO is open in the reader.
TEST_F(ReadFileTest, OpensCloseOnExec) {
  const std::string fifo = tmp_.Fifo("fifo");
  std::string got;
  Error err;
  std::thread reader([&] { err = ReadFile(fifo, &got); });
  const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  bool open_for_reading = false;
  for (int i = 0; i < 10000 && !open_for_reading; ++i) {
    int links = 0;
    for (const std::string& fd : OpenDescriptors()) links += Target(fd) == fifo;
    open_for_reading = links >= 2;  // the writer's, and the reader's
    if (!open_for_reading) usleep(1000);
  }
  EXPECT_TRUE(open_for_reading);
  const harness::Result ls =
      harness::Run(harness::Args("ls", {"-l", "/proc/self/fd/"}));
  const std::string text = "## [1.0]\n";
  EXPECT_EQ(write(writer, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  close(writer);
  reader.join();
  EXPECT_EQ(err, Error());
  EXPECT_EQ(got, text);
  EXPECT_EQ(ls.status, 0) << ls.err;
  EXPECT_NE(ls.out, "");
  EXPECT_EQ(ls.out.find(fifo), std::string::npos) << ls.out;
}

// A size that no string can hold is an error value, not std::length_error;
// a memfd is a file of the largest size the system allows, with no data.
TEST(ReadFiles, RefuseSizesNoStringCanHold) {
  const int fd = memfd_create("huge", MFD_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(ftruncate(fd, std::numeric_limits<off_t>::max()), 0)
      << std::strerror(errno);
  const std::string file = "/proc/self/fd/" + std::to_string(fd);
  for (const auto& [name, reader] : kReaders) {
    std::string got = "old";
    Error err;
    EXPECT_NO_THROW(err = reader(file, &got)) << name;
    EXPECT_EQ(err.message(), "read " + file + ": file too large") << name;
    EXPECT_EQ(got, "old") << name;
  }
  close(fd);
}

// The buffer for a file's size is worked out before any conversion: a
// size past what a 32-bit size_t counts is refused there, never cut to a
// small one or wrapped to an empty buffer.
TEST(BufferSizeFor, RefusesSizesPastTheLimit) {
  constexpr std::uintmax_t k32 = UINT32_MAX, k64 = UINT64_MAX;
  struct Case {
    std::intmax_t size;
    std::uintmax_t limit;
    bool ok;
    std::uintmax_t buffer;
  } cases[] = {
      {0, k32, true, 1},
      {-1, k32, true, 1},
      {4096, k32, true, 4097},
      {std::intmax_t{UINT32_MAX} - 1, k32, true, k32},
      {std::intmax_t{UINT32_MAX}, k32, false, 0},
      {std::intmax_t{UINT32_MAX} + 1, k32, false, 0},
      {std::intmax_t{1} << 40, k32, false, 0},
      {INTMAX_MAX, k32, false, 0},
      {INTMAX_MAX, k64, true, std::uintmax_t{INTMAX_MAX} + 1},
      {INTMAX_MAX, std::uintmax_t{INTMAX_MAX}, false, 0},
      {0, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::uintmax_t buffer = 0;
    EXPECT_EQ(BufferSizeFor(c.size, c.limit, &buffer), c.ok)
        << c.size << " of " << c.limit;
    EXPECT_EQ(buffer, c.buffer) << c.size << " of " << c.limit;
  }
}

// A link is followed to the file it leads to, through another link too.
TEST_F(ReadRegularFileTest, FollowsLinks) {
  const std::string file = tmp_.Write("file", "## [1.0]\n");
  const std::string link = dir_ + "/link", again = dir_ + "/again";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink("link", again.c_str()), 0);
  for (const std::string& name : {link, again}) {
    std::string got;
    EXPECT_EQ(ReadRegularFile(name, &got), Error()) << name;
    EXPECT_EQ(got, "## [1.0]\n") << name;
  }
}

// The name in a message is shown as the caller shows names: quoted, a
// control character escaped, for a tool that quotes them.
TEST_F(ReadRegularFileTest, ShowsNamesAsTheCallerDoes) {
  const std::string missing = dir_ + "/nope\x1b]0;owned\a.md";
  const std::string shown = Quote(missing);
  ASSERT_EQ(shown, "\"" + dir_ + "/nope\\x1b]0;owned\\a.md\"");
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file, err;
  } cases[] = {
      {missing, "open " + shown + ": no such file or directory"},
      {fifo, "read \"" + fifo + "\": not a regular file"},
      {dir_, "read \"" + dir_ + "\": is a directory"},
  };
  for (const Case& c : cases) {
    std::string got = "old";
    EXPECT_EQ(ReadRegularFile(c.file, &got, &Quote).message(), c.err);
    EXPECT_EQ(got, "old");
  }
}

}  // namespace
}  // namespace pronix::base
