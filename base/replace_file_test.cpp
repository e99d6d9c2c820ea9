#include "base/replace_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/quote.hpp"
#include "base/replace_file_testing.hpp"
#include "testing/expect.hpp"
#include "testing/print_error.hpp"
#include "testing/process.hpp"
#include "testing/seccomp.hpp"
#include "testing/temp_dir.hpp"

namespace pronix::base {
namespace {

using harness::Names;
using harness::ReadFile;

// A file that holds the text already keeps its inode and time stamp, so a
// build compiles nothing; another text replaces it; nothing else is left
// in the folder.
TEST_F(ReplaceFileTest, WritesOnlyWhatChanged) {
  ASSERT_EQ(ReplaceFile(file_, "one\n"), Error());
  EXPECT_EQ(ReadFile(file_), "one\n");
  struct stat before;
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  const struct timespec times[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);

  ASSERT_EQ(ReplaceFile(file_, "one\n"), Error());
  struct stat same;
  ASSERT_EQ(stat(file_.c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, before.st_ino);
  EXPECT_EQ(same.st_mtim.tv_sec, 1);

  for (const std::string text : {"two\n", "", "a longer third text\n"}) {
    ASSERT_EQ(ReplaceFile(file_, text), Error());
    EXPECT_EQ(ReadFile(file_), text);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
  }
}

// A name without a folder is one in the working folder.
TEST_F(ReplaceFileTest, TakesANameInTheWorkingFolder) {
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const Error err = ReplaceFile("unit", "text\n");
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(err, Error());
  EXPECT_EQ(ReadFile(file_), "text\n");
}

// A link at the name is replaced by the file; what it pointed to is not
// written. A link to a file that holds the text already is left alone.
TEST_F(ReplaceFileTest, ReplacesALinkWithoutWritingThroughIt) {
  const std::string victim = tmp_.Write("victim", "untouched\n");
  ASSERT_EQ(symlink(victim.c_str(), file_.c_str()), 0);
  ASSERT_EQ(ReplaceFile(file_, "untouched\n"), Error());
  struct stat st;
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  ASSERT_EQ(ReplaceFile(file_, "new\n"), Error());
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(file_), "new\n");
  EXPECT_EQ(ReadFile(victim), "untouched\n");
}

// rename(2) would put the file in place of a FIFO, a folder reached
// through a link, or /dev/null: what is no regular file is left as it was.
TEST_F(ReplaceFileTest, ReplacesNothingButAFile) {
  const std::string fifo = dir_ + "/fifo", folder = dir_ + "/folder",
                    socket_path = dir_ + "/socket";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(
      bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address),
      0);
  close(sock);
  for (const auto& [name, target] :
       std::vector<std::pair<std::string, std::string>>{
           {"to-null", "/dev/null"},
           {"to-fifo", fifo},
           {"to-socket", socket_path},
           {"to-folder", folder}}) {
    ASSERT_EQ(symlink(target.c_str(), (dir_ + "/" + name).c_str()), 0);
  }
  std::vector<std::string> names = {"to-null",   "fifo",   "to-fifo",  "socket",
                                    "to-socket", "folder", "to-folder"};
  // A node of the null device of its own, where the system lets us make
  // one (as root); the link to /dev/null stands for it elsewhere.
  if (mknod((dir_ + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    names.push_back("device");
  }
  const std::vector<std::string> before = Names(dir_);
  for (const std::string& name : names) {
    const std::string path = dir_ + "/" + name;
    struct stat was, is;
    ASSERT_EQ(lstat(path.c_str(), &was), 0) << name;
    const std::string err = ReplaceFile(path, "text\n").message();
    const std::string reason =
        path.ends_with("folder") ? "is a directory" : "not a regular file";
    EXPECT_EQ(err.rfind("rename " + path + ".", 0), 0u) << err;
    EXPECT_TRUE(err.ends_with(" to " + path + ": " + reason)) << err;
    ASSERT_EQ(lstat(path.c_str(), &is), 0) << name;
    EXPECT_EQ(is.st_ino, was.st_ino) << path;
    EXPECT_EQ(is.st_mode, was.st_mode) << path;
    EXPECT_EQ(is.st_rdev, was.st_rdev) << path;
    EXPECT_EQ(Names(dir_), before) << path;
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, FailsWithoutAFolderToCreateIn) {
  const std::string path = dir_ + "/none/unit";
  const std::string err = ReplaceFile(path, "text\n").message();
  EXPECT_EQ(err.rfind("create " + path + ".", 0), 0u) << err;
  EXPECT_TRUE(err.ends_with(": no such file or directory")) << err;
  EXPECT_EQ(Names(dir_), std::vector<std::string>{});
}

// As readable as any file a program writes, not private as a temporary
// file is made.
TEST_F(ReplaceFileTest, GivesTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}, mode_t{077}}) {
    const mode_t old = umask(mask);
    const Error err = ReplaceFile(file_, "mask " + std::to_string(mask));
    umask(old);
    ASSERT_EQ(err, Error());
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

// The temporary name adds to the file's name: a name as long as the
// system takes still works.
TEST_F(ReplaceFileTest, TakesNamesAsLongAsTheSystemDoes) {
  const std::string names = dir_ + "/names";
  ASSERT_EQ(mkdir(names.c_str(), 0700), 0);
  const long name_max = pathconf(names.c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 8);
  std::vector<std::pair<std::string, std::string>> paths;  // folder, name
  for (const long n : {name_max - 7, name_max - 6, name_max - 1, name_max}) {
    paths.emplace_back(names, std::string(static_cast<std::size_t>(n), 'u'));
  }
  // Folders of 150 bytes until the name that makes a path of PATH_MAX - 1
  // bytes is 50 to 200 bytes long: the temporary file's whole path is
  // then longer than the system takes.
  std::string deep = dir_ + "/deep";
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  while (PATH_MAX - 2 - deep.size() > 200) {
    deep += "/" + std::string(150, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  paths.emplace_back(deep, std::string(PATH_MAX - 2 - deep.size(), 'u'));
  for (const auto& [folder, name] : paths) {
    const std::string path = folder + "/" + name;
    const std::string what = std::to_string(name.size()) + " bytes, path " +
                             std::to_string(path.size());
    for (const std::string text : {"one\n", "two\n"}) {
      EXPECT_EQ(ReplaceFile(path, text), Error()) << what;
      EXPECT_EQ(ReadFile(path), text) << what;
      EXPECT_EQ(Names(folder), std::vector<std::string>{name}) << what;
    }
    unlink(path.c_str());
  }
}

// A path that ends in no name of a file is refused before anything is
// made, here or in the folder it names.
TEST_F(ReplaceFileTest, RefusesPathsWithoutAFileName) {
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  ASSERT_EQ(mkdir("out", 0700), 0);
  std::vector<std::string> errors;
  for (const std::string path : {"", "out/", "out/.", "out/..", ".", "/"}) {
    errors.push_back(ReplaceFile(path, "text\n").message());
  }
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "replace : not a file name",
                        "replace out/: not a file name",
                        "replace out/.: not a file name",
                        "replace out/..: not a file name",
                        "replace .: not a file name",
                        "replace /: not a file name",
                    }));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"out"});
  EXPECT_EQ(Names(dir_ + "/out"), std::vector<std::string>{});
}

// Whether inotify's watch told of an open since it was last asked.
bool Opened(int watch) {
  alignas(inotify_event) char events[4096];
  bool opened = false;
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      opened = opened || (e->mask & IN_OPEN) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return opened;
}

// An old file is read only when it has the new text's size: a large one
// is replaced unread, without the memory its reading would take. inotify
// sees every open of it.
TEST_F(ReplaceFileTest, ReadsAnOldFileOnlyOfTheSameSize) {
  struct Case {
    std::string old, text;
    bool opened;
  } cases[] = {
      {std::string(1 << 20, 'x'), "text\n", false},
      {"", "text\n", false},
      {"text\n", "", false},
      {"txet\n", "text\n", true},
      {"text\n", "text\n", true},
  };
  for (const Case& c : cases) {
    tmp_.Write("unit", c.old);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file_.c_str(), IN_OPEN), 0);
    EXPECT_EQ(ReplaceFile(file_, c.text), Error());
    EXPECT_EQ(Opened(watch), c.opened) << c.old.size() << " bytes before";
    close(watch);
    EXPECT_EQ(ReadFile(file_), c.text);
  }
}

// Names in messages are shown as the caller shows them.
TEST_F(ReplaceFileTest, ShowsNamesAsTheCallerDoes) {
  const std::string path = dir_ + "/none\x1b/unit";
  const std::string err = ReplaceFile(path, "text\n", &Quote).message();
  EXPECT_EQ(err.rfind("create \"" + dir_ + "/none\\x1b/unit.", 0), 0u) << err;
  EXPECT_TRUE(err.ends_with("\": no such file or directory")) << err;
  EXPECT_EQ(ReplaceFile("out/", "", &Quote).message(),
            "replace \"out/\": not a file name");
}

// A folder where no file can be created: the reason is the system's, not
// "file exists" after trying name after name.
TEST_F(ReplaceFileTest, ReportsWhyTheTemporaryFileCannotBeMade) {
  const std::string err = ReplaceFile("/proc/unit", "text\n").message();
  EXPECT_EQ(err.rfind("create /proc/unit.", 0), 0u) << err;
  EXPECT_TRUE(err.ends_with(": no such file or directory")) << err;
}

// Suffixes of temporary names that a test chooses.
int suffixes = 0;
std::string SameSuffix() {
  ++suffixes;
  return "AAAAAA";
}
std::string SameThenAnother() { return suffixes++ == 0 ? "AAAAAA" : "BBBBBB"; }

// Puts a suffix source in place for the life of the object.
class Suffixes {
 public:
  explicit Suffixes(TemporarySuffix source)
      : old_(SetTemporarySuffixForTesting(source)) {
    suffixes = 0;
  }
  ~Suffixes() { SetTemporarySuffixForTesting(old_); }

 private:
  TemporarySuffix old_;
};

// The descriptors open without close-on-exec, which a program started
// now would inherit.
std::vector<int> InheritedDescriptors() {
  std::vector<int> fds;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.push_back(fd);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

std::vector<int> inheritedMeanwhile;

// While the file is being made, a thread that starts a program hands it
// nothing of the replacement's: the folder's descriptor, open then, is
// close-on-exec.
TEST_F(ReplaceFileTest, LeavesNothingToInherit) {
  const std::vector<int> before = InheritedDescriptors();
  inheritedMeanwhile = {-1};
  {
    const Suffixes chosen([] {
      inheritedMeanwhile = InheritedDescriptors();
      return std::string("AAAAAA");
    });
    ASSERT_EQ(ReplaceFile(file_, "unit\n"), Error());
  }
  EXPECT_EQ(inheritedMeanwhile, before);
}

// A close of the temporary file that fails loses what was written: it is
// reported as the write's failure, and the old file stays. The folder and
// then the temporary file take the two lowest free descriptors; the child
// has the close of the second fail.
TEST_F(ReplaceFileTest, ReportsAFailingClose) {
  ASSERT_EQ(ReplaceFile(file_, "old\n"), Error());
  harness::Process child(
      [&] {
        const int folder = dup(0), temporary = dup(0);
        close(folder);
        close(temporary);
        if (temporary < 0 ||
            !harness::FailCallOnDescriptor(SYS_close, temporary, EIO))
          return 2;
        SetTemporarySuffixForTesting(&SameSuffix);
        const Error err = ReplaceFile(file_, "a new unit\n");
        return err == Error("write " + dir_ +
                            "/unit.AAAAAA: input/output error")
                   ? 0
                   : 1;
      },
      std::chrono::seconds(30));
  const harness::Result r = child.Wait();
  if (r.status == 2) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(file_), "old\n");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
}

// The temporary name's letters come from the kernel's random bytes as the
// word library's system source takes them: where a seccomp filter refuses
// getrandom, or the kernel has none, from /dev/urandom, and the file is
// replaced all the same. Where no random bytes can be had at all, the
// failure is the one that stopped them, not an errno left over from
// another call.
TEST_F(ReplaceFileTest, NamesItsTemporaryFileWhereGetrandomIsRefused) {
  ASSERT_EQ(ReplaceFile(file_, "old\n"), Error());
  struct Case {
    int refused;
    const char* error;
  };
  const Case cases[] = {
      {ENOSYS, ""},
      {EPERM, ""},
      {EIO, "input/output error"},
      {EAGAIN, "resource temporarily unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.refused));
    harness::Process child(
        [&] {
          if (!harness::FailCall(SYS_getrandom, c.refused)) return 2;
          const Error err = ReplaceFile(file_, "a new unit\n");
          const std::string said = err.message() + "\n";
          if (!err.ok()) (void)!write(2, said.data(), said.size());
          return err.ok() ? 0 : 1;
        },
        std::chrono::seconds(30));
    const harness::Result r = child.Wait();
    if (r.status == 2) GTEST_SKIP() << "no seccomp filter here";
    if (*c.error == '\0') {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(file_), "a new unit\n");
      ASSERT_EQ(ReplaceFile(file_, "old\n"), Error());
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "create " + file_ + ".XXXXXX: " + c.error + "\n");
      EXPECT_EQ(ReadFile(file_), "old\n");
    }
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
  }
}

// The temporary file is created exclusively: a link planted at the name
// it would take, which a predictable name lets one plant, is never
// written through, even where the link leads nowhere yet. The name is
// then tried again with another suffix; when every try finds a name taken
// the replacement fails, and says so.
TEST_F(ReplaceFileTest, NeverWritesThroughALinkAtTheTemporaryName) {
  const std::string victim = tmp_.Write("victim", "untouched\n");
  const std::string nowhere = dir_ + "/nowhere";
  for (const std::string& target : {victim, nowhere}) {
    const std::string planted = file_ + ".AAAAAA";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    {
      const Suffixes chosen(&SameThenAnother);
      EXPECT_EQ(ReplaceFile(file_, "unit\n"), Error());
      EXPECT_EQ(suffixes, 2);
    }
    EXPECT_EQ(ReadFile(file_), "unit\n");
    {
      const Suffixes chosen(&SameSuffix);
      EXPECT_EQ(ReplaceFile(file_, "other\n").message(),
                "create " + planted + ": file exists");
      EXPECT_EQ(suffixes, 100);
    }
    EXPECT_EQ(ReadFile(file_), "unit\n");
    EXPECT_EQ(ReadFile(victim), "untouched\n");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    ASSERT_EQ(unlink(planted.c_str()), 0);
    ASSERT_EQ(unlink(file_.c_str()), 0);
  }
}

// What a test's SIGTERM handler saw of the folder and the file.
std::string handledIn, fileAtSignal;
std::vector<std::string> namesAtSignal;
void LookAtTheFolder(int) {
  namesAtSignal = Names(handledIn);
  fileAtSignal = ReadFile(handledIn + "/unit");
}
std::string RaiseTerm() {
  raise(SIGTERM);
  return "AAAAAA";
}

// A terminating signal that comes while the temporary file exists is held
// back until the file is renamed: were it left to end the process then,
// the temporary file would stay. The test's handler stands for the
// signal's end of the process, and looks at the folder.
TEST_F(ReplaceFileTest, HoldsTerminatingSignalsBackWhileTheFileIsMade) {
  struct sigaction look = {}, old = {};
  look.sa_handler = &LookAtTheFolder;
  sigemptyset(&look.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &look, &old), 0);
  handledIn = dir_;
  namesAtSignal = {"(no signal)"};
  Error err;
  {
    const Suffixes chosen(&RaiseTerm);
    err = ReplaceFile(file_, "unit\n");
  }
  sigaction(SIGTERM, &old, nullptr);
  EXPECT_EQ(err, Error());
  EXPECT_EQ(namesAtSignal, std::vector<std::string>{"unit"});
  EXPECT_EQ(fileAtSignal, "unit\n");
  sigset_t mask;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
  EXPECT_FALSE(sigismember(&mask, SIGTERM)) << "left held back";
}

// Raised all at once, they still stop it, and one of them ends the
// process.
TEST_F(ReplaceFileTest, StopsForManySignalsAtOnce) {
  ASSERT_EQ(ReplaceFile(file_, "old\n"), Error());
  harness::Process child(
      [&] {
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        SetTemporarySuffixForTesting([] {
          raise(SIGINT);
          raise(SIGHUP);
          raise(SIGTERM);
          return std::string("AAAAAA");
        });
        const Error err = ReplaceFile(file_, "new\n");
        return err.ok() ? 3 : 4;
      },
      std::chrono::seconds(30));
  const harness::Result r = child.Wait();
  EXPECT_EQ(r.status, -1);
  EXPECT_TRUE(r.signal == SIGINT || r.signal == SIGHUP || r.signal == SIGTERM)
      << "ended by " << r.signal;
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
  EXPECT_EQ(ReadFile(file_), "old\n");
}

// A signal whose default does not end the process is not held: its
// handler runs at once, while the file is being made.
TEST_F(ReplaceFileTest, LetsOtherSignalsThrough) {
  static volatile sig_atomic_t handled = 0;
  static int raised = 0;
  static bool handledAtOnce = false;
  for (const int sig : {SIGCHLD, SIGURG, SIGWINCH, SIGCONT}) {
    struct sigaction look = {}, old = {};
    look.sa_handler = [](int) { handled = 1; };
    sigemptyset(&look.sa_mask);
    ASSERT_EQ(sigaction(sig, &look, &old), 0);
    raised = sig;
    handledAtOnce = false;
    Error err;
    {
      const Suffixes chosen([] {
        handled = 0;
        raise(raised);
        handledAtOnce = handled == 1;
        return std::string("AAAAAA");
      });
      err = ReplaceFile(file_, "unit " + std::to_string(sig) + "\n");
    }
    sigaction(sig, &old, nullptr);
    EXPECT_EQ(err, Error());
    EXPECT_TRUE(handledAtOnce) << strsignal(sig) << " was held back";
  }
}

// A signal that is ignored, as nohup leaves SIGHUP, does not stop it.
TEST_F(ReplaceFileTest, GoesOnPastAnIgnoredSignal) {
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &old), 0);
  Error err;
  {
    const Suffixes chosen([] {
      raise(SIGHUP);
      return std::string("AAAAAA");
    });
    err = ReplaceFile(file_, "unit\n");
  }
  sigaction(SIGHUP, &old, nullptr);
  EXPECT_EQ(err, Error());
  EXPECT_EQ(ReadFile(file_), "unit\n");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"unit"});
}

}  // namespace
}  // namespace pronix::base
