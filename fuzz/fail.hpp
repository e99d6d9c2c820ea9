// How a fuzz target reports a broken rule: the target's name, what broke
// and the bytes concerned on standard error, then a trap, so that libFuzzer
// stops and keeps the input.
#pragma once

#include <errno.h>

#include <cstdio>
#include <string_view>

[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %s: [%.*s]\n", program_invocation_short_name, what,
               static_cast<int>(detail.size()), detail.data());
  __builtin_trap();
}
