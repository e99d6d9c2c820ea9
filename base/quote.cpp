/*
 * Quote walks its input one UTF-8 character at a time with DecodeUtf8, whose returned length is 0
 * for a byte that does not start valid UTF-8. For each character it appends either a backslash and
 * the character (quote or backslash), the raw bytes (printable), a named escape, or a hex escape
 * that appendHexEscape builds. isPrintable decides by the character's Unicode general category
 * from utf8proc.
 */
#include "base/quote.hpp"

#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace pronix::base {

namespace {

// Appends a backslash, the letter, and the low `digits` hex digits of v.
void appendHexEscape(std::string& out, char letter, std::uint32_t v,
                     int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += letter;
  // The shift starts at the top digit: digits 4 and v 0x7f give shifts 12, 8, 4, 0, so "007f".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHex[(v >> shift) & 0xf];
  }
}

// Separators other than the ASCII space, and control, format, private-use, surrogate and
// unassigned characters, fall to the default and get escaped.
bool isPrintable(utf8proc_int32_t cp) {
  if (cp == ' ') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  // This covers only the two quotes around unescaped input; escapes make the string grow.
  out.reserve(s.size() + 2);
  out += '"';
  while (!s.empty()) {
    char32_t c = 0;
    const std::size_t len = DecodeUtf8(s, &c);
    const auto cp = static_cast<utf8proc_int32_t>(c);
    if (len == 0) {
      // Only the offending byte is given up; the next one may start a
      // valid character again.
      appendHexEscape(out, 'x', static_cast<unsigned char>(s.front()), 2);
      s.remove_prefix(1);
      continue;
    }
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (isPrintable(cp)) {
      // The input's own len bytes are copied, so the character is not re-encoded.
      out.append(s.substr(0, len));
    } else {
      switch (cp) {
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (cp < ' ') {
            appendHexEscape(out, 'x', static_cast<std::uint32_t>(cp), 2);
          } else if (cp <= 0xffff) {
            appendHexEscape(out, 'u', static_cast<std::uint32_t>(cp), 4);
          } else {
            appendHexEscape(out, 'U', static_cast<std::uint32_t>(cp), 8);
          }
          break;
      }
    }
    s.remove_prefix(len);
  }
  out += '"';
  return out;
}

}  // namespace pronix::base
