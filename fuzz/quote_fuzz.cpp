// Checks the double-quoted rendering on arbitrary bytes: it is valid UTF-8,
// holds no raw control or other unprintable character, is quoted at both
// ends, uses each escape only where the rules call for it, and decodes back
// to the input.
#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "base/quote.hpp"
#include "fuzz/fail.hpp"

namespace {

// The valid UTF-8 sequence at the start of s, or 0 when there is none.
// Overlong forms, surrogates and values past U+10FFFF are refused here too,
// whatever the library's release does with them.
std::size_t ValidSequence(std::string_view s, utf8proc_int32_t* cp) {
  const utf8proc_ssize_t n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                       static_cast<utf8proc_ssize_t>(s.size()), cp);
  if (n <= 0) return 0;
  const std::size_t want = *cp < 0x80      ? 1
                           : *cp < 0x800   ? 2
                           : *cp < 0x10000 ? 3
                                           : 4;
  if (static_cast<std::size_t>(n) != want || *cp > 0x10ffff ||
      (*cp >= 0xd800 && *cp <= 0xdfff)) {
    return 0;
  }
  return want;
}

// The model's own rule, stated as the complement of the production one:
// everything is printable but the unassigned, separators other than the
// ASCII space, and the control, format, surrogate and private-use ones.
bool Printable(utf8proc_int32_t cp) {
  static constexpr utf8proc_category_t kUnprintable[] = {
      UTF8PROC_CATEGORY_CN, UTF8PROC_CATEGORY_ZS, UTF8PROC_CATEGORY_ZL,
      UTF8PROC_CATEGORY_ZP, UTF8PROC_CATEGORY_CC, UTF8PROC_CATEGORY_CF,
      UTF8PROC_CATEGORY_CS, UTF8PROC_CATEGORY_CO};
  const auto category = static_cast<utf8proc_category_t>(utf8proc_category(cp));
  return cp == ' ' ||
         std::find(std::begin(kUnprintable), std::end(kUnprintable),
                   category) == std::end(kUnprintable);
}

std::optional<std::uint32_t> Hex(std::string_view digits) {
  std::uint32_t v = 0;
  for (char c : digits) {
    // Only lowercase hex digits are written.
    if (c >= '0' && c <= '9') {
      v = v * 16 + static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v = v * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Undoes the escapes of body (the text between the quotes) while checking
// each against the input it stands for: `in` is the input, and the length
// of the decoded text so far is the position in it.
std::string Decode(std::string_view body, std::string_view in) {
  std::string out;
  while (!body.empty()) {
    const char c = body.front();
    if (c == '"') Fail("raw double quote inside", body);
    if (c != '\\') {
      out += c;
      body.remove_prefix(1);
      continue;
    }
    if (body.size() < 2) Fail("backslash at the end", body);
    const char e = body[1];
    body.remove_prefix(2);
    std::size_t digits = 0;
    switch (e) {
      case '"':
      case '\\':
        out += e;
        continue;
      case 'a':
        out += '\a';
        continue;
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'v':
        out += '\v';
        continue;
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      default:
        Fail("unknown escape", body);
    }
    if (body.size() < digits) Fail("short escape", body);
    const std::optional<std::uint32_t> v = Hex(body.substr(0, digits));
    if (!v) Fail("escape digits not lowercase hex", body);
    body.remove_prefix(digits);
    const std::string_view here = in.substr(std::min(out.size(), in.size()));
    utf8proc_int32_t cp = 0;
    const std::size_t valid = ValidSequence(here, &cp);
    if (e == 'x') {
      // A byte below the space that has no name of its own, or a byte that
      // does not start valid UTF-8.
      const bool control =
          *v < 0x20 &&
          std::string_view("\a\b\f\n\r\t\v").find(static_cast<char>(*v)) ==
              std::string_view::npos;
      if (!(valid == 1 ? control : valid == 0 && *v >= 0x80)) {
        Fail("\\x escape of a character that needs none or another", here);
      }
      out += static_cast<char>(*v);
    } else {
      if (*v > 0x10ffff || (*v >= 0xd800 && *v <= 0xdfff)) {
        Fail("escape of no character", body);
      }
      if (*v < 0x20 || Printable(static_cast<utf8proc_int32_t>(*v)) ||
          (e == 'u') != (*v <= 0xffff)) {
        Fail("\\u or \\U escape where the rules call for none or another",
             here);
      }
      AppendUtf8(out, *v);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string q = pronix::base::Quote(in);
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') {
    Fail("not between double quotes", q);
  }
  for (std::string_view rest = q; !rest.empty();) {
    utf8proc_int32_t cp = 0;
    const std::size_t n = ValidSequence(rest, &cp);
    if (n == 0) Fail("invalid UTF-8", rest);
    if (!Printable(cp)) Fail("raw unprintable character", rest);
    rest.remove_prefix(n);
  }
  if (Decode(std::string_view(q).substr(1, q.size() - 2), in) != in) {
    Fail("does not decode to the input", q);
  }
  return 0;
}
