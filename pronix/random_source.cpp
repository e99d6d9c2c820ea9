#include "pronix/random_source.hpp"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <random>

#include "pronix/pronix.hpp"
#include "pronix/wiped_page.hpp"

namespace pronix {
namespace {

// Tells the process that last seeded the source from a child made by any
// kind of fork, also by _Fork or a raw clone, which run no pthread_atfork
// handler. Its mark is a byte of a page that a child finds wiped
// (MapWipedOnFork); where there is no such page, it is the process id and
// the PID namespace, which cost two system calls a check: a child cloned
// into a new namespace can have its parent's process id (PID 1 of a
// container that clones one with CLONE_NEWPID is PID 1 again), never its
// namespace.
class Lineage {
 public:
  Lineage()
      : page_(static_cast<unsigned char*>(internal::MapWipedOnFork(kPage))),
        getpid_checks_(page_ == nullptr) {}
  Lineage(const Lineage&) = delete;
  Lineage& operator=(const Lineage&) = delete;

  // Marks the calling process as the one that seeded.
  void Mark() {
    if (page_ != nullptr) *page_ = 1;
    pid_ = getpid_checks_ ? getpid() : 0;
    namespace_ = getpid_checks_ ? PidNamespace() : Namespace{};
  }

  // Whether the calling process is the one that last marked.
  bool Marked() const {
    if (getpid_checks_) {
      return pid_ == getpid() && namespace_ == PidNamespace();
    }
    return *page_ != 0;
  }

  internal::ChildCheck check() const {
    return getpid_checks_ ? internal::ChildCheck::kProcessId
                          : internal::ChildCheck::kWipedPage;
  }

  // Turns to the given check, where it can, keeping the current mark.
  void Use(internal::ChildCheck check) {
    const bool marked = Marked();
    getpid_checks_ =
        page_ == nullptr || check == internal::ChildCheck::kProcessId;
    if (page_ != nullptr) *page_ = 0;
    pid_ = 0;
    namespace_ = {};
    if (marked) Mark();
  }

 private:
  // The calling process's PID namespace, as its file in /proc names it;
  // all zeros where that cannot be read (no /proc), so that there the
  // process id alone tells a child.
  struct Namespace {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Namespace&) const = default;
  };
  static Namespace PidNamespace() {
    struct stat st;
    if (stat("/proc/self/ns/pid", &st) != 0) return {};
    return {st.st_dev, st.st_ino};
  }

  static constexpr std::size_t kPage = 4096;
  unsigned char* page_;
  bool getpid_checks_;
  pid_t pid_ = 0;
  Namespace namespace_;
};

// The engine, its lock and the mark of the process that seeded it. They
// are built on first use rather than as globals so that seeding from
// another unit's start-up code cannot run before they exist.
struct Source {
  std::mutex mu;
  std::mt19937_64 engine;
  Lineage lineage;
};

Source& source() {
  static Source s;
  return s;
}

constinit internal::DrawFunction draw_function = &Draw;

std::int64_t ClockNanoseconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// Seeds s, whose lock the caller holds, and marks this process as the one
// that seeded it.
void SeedHeld(Source& s, std::int64_t seed) {
  s.engine.seed(static_cast<std::uint64_t>(seed));
  s.lineage.Mark();
}

}  // namespace

void Seed(std::int64_t seed) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  SeedHeld(s, seed);
}

void SeedFromClock() { Seed(ClockNanoseconds()); }

void ReseedFromClockInForkedChildren() {
  // The lock is held across fork, so the child's copy of it is free of any
  // other thread's draw; only the forking thread lives on in the child,
  // which releases the copy and seeds.
  pthread_atfork([] { source().mu.lock(); }, [] { source().mu.unlock(); },
                 [] {
                   source().mu.unlock();
                   SeedFromClock();
                 });
}

std::uint64_t Draw(std::uint64_t n) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  // A child that no fork handler reached seeds here, before its first
  // draw; so does a draw that comes before any seeding.
  if (!s.lineage.Marked()) SeedHeld(s, ClockNanoseconds());
  return internal::Uniform(n, s.engine);
}

namespace internal {

DrawFunction SetDrawForTesting(DrawFunction draw) {
  DrawFunction previous = draw_function;
  draw_function = draw;
  return previous;
}

DrawFunction CurrentDraw() { return draw_function; }

ChildCheck CurrentChildCheck() {
  Source& s = source();
  std::lock_guard lock(s.mu);
  return s.lineage.check();
}

ChildCheck SetChildCheckForTesting(ChildCheck check) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  const ChildCheck previous = s.lineage.check();
  s.lineage.Use(check);
  return previous;
}

}  // namespace internal
}  // namespace pronix
