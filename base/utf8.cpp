#include "base/utf8.hpp"

#include <utf8proc.h>

namespace pronix::base {
namespace {

std::size_t encodedLength(utf8proc_int32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view s, char32_t* cp) {
  if (s.empty()) return 0;
  utf8proc_int32_t c = 0;
  const auto n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                       static_cast<utf8proc_ssize_t>(s.size()), &c);
  if (n <= 0) return 0;
  const auto len = static_cast<std::size_t>(n);
  // The library rejects these itself; checking again keeps the answer from
  // depending on which release of it is linked.
  if (c < 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) ||
      len != encodedLength(c)) {
    return 0;
  }
  *cp = static_cast<char32_t>(c);
  return len;
}

}  // namespace pronix::base
