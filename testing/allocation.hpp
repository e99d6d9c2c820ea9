// Whether a test built like this one can see a request that the allocator
// cannot meet as std::bad_alloc. AddressSanitizer's allocator ends the
// process on a request past its maximum instead, and its shadow memory
// does not fit under a small address-space limit, so there only the cases
// that fail before any allocation are tried.
#pragma once

namespace harness {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHugeAllocationsThrow = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kHugeAllocationsThrow = false;
#else
inline constexpr bool kHugeAllocationsThrow = true;
#endif
#else
inline constexpr bool kHugeAllocationsThrow = true;
#endif

}  // namespace harness
