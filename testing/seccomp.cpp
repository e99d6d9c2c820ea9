/*
 * Builds classic BPF programs that make chosen system calls fail, and installs them as seccomp
 * filters on the calling thread. Each public function lays out its own short program, in which a
 * mismatch at any test jumps forward to the final allow, and hands it to install. A matched call
 * returns the errno that failing encodes. Filters stack, so each call adds one more on top of any
 * installed before.
 */
#include "testing/seccomp.hpp"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <bit>
#include <cstddef>
#include <iterator>

namespace harness {
namespace {

// Masks err to SECCOMP_RET_DATA, so only its low bits reach the errno the kernel returns, and they
// cannot spill into the action bits.
constexpr sock_filter failing(int err) {
  return BPF_STMT(
      BPF_RET | BPF_K,
      SECCOMP_RET_ERRNO | (static_cast<__u32>(err) & SECCOMP_RET_DATA));
}

constexpr sock_filter kAllow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);

template <std::size_t n>
bool install(sock_filter (&code)[n]) {
  // The length comes from the array's type, so it always counts every instruction.
  const sock_fprog program = {static_cast<unsigned short>(n), code};
  // No-new-privs comes first because an unprivileged process may install a filter only once it is
  // set; if it cannot be set, the filter is never tried.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

bool FailCallOnDescriptor(long nr, int fd, int err) {
  // Jump offsets count instructions to skip: a different nr skips three to reach kAllow, and a
  // different fd skips one.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(fd), 0, 1),
      failing(err),
      kAllow,
  };
  return install(code);
}

bool FailCall(long nr, int err) {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 1),
      failing(err),
      kAllow,
  };
  return install(code);
}

bool FailCallLacking(long nr, int arg, unsigned flags, int err) {
  // The argument's low 32 bits, which come last on a big-endian machine.
  const auto low = static_cast<__u32>(
      offsetof(seccomp_data, args) + 8 * static_cast<unsigned>(arg) +
      (std::endian::native == std::endian::big ? 4 : 0));
  // A different nr skips four to reach kAllow. Otherwise the masked word equals flags only when
  // every bit is set, and then the filter jumps over the failure.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, flags),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, flags, 1, 0),
      failing(err),
      kAllow,
  };
  return install(code);
}

}  // namespace harness
