// Parses arbitrary text as a build-unit template. Parsing must never crash;
// a text that parses fills without error for a record's fields and gives
// what a plain substitution of the actions gives; a text that does not
// parse leaves the template as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fail.hpp"
#include "imprex/template.hpp"
#include "pronix/imprex.hpp"

namespace {

// Field texts that look like actions, or are not text at all, must come
// out unchanged.
const imprex::Imprex kRecord{"main", "{{.Package}}",
                             std::string("\xff\n\0}}", 5)};

// Every "{{" opens an action that the next "}}" closes; inside, blanks
// around a dot and a field name of the record.
std::optional<std::string> Fill(std::string_view text,
                                const imprex::Imprex& r) {
  std::string out;
  for (;;) {
    const std::size_t open = text.find("{{");
    if (open == std::string_view::npos) return out + std::string(text);
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inner = text.substr(open + 2, close - open - 2);
    while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\t')) {
      inner.remove_prefix(1);
    }
    while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) {
      inner.remove_suffix(1);
    }
    out += text.substr(0, open);
    if (inner == ".Package") {
      out += r.Package;
    } else if (inner == ".Revision") {
      out += r.Revision;
    } else if (inner == ".ChangelogVersion") {
      out += r.ChangelogVersion;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(close + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kBefore = "v{{.ChangelogVersion}}-{{.Revision}}";
  imprex::Template t("fuzz");
  if (!t.Parse(kBefore).ok()) Fail("the fixed text does not parse", kBefore);

  const imprex::Error err = t.Parse(text);
  const std::optional<std::string> want = Fill(text, kRecord);
  if (!err.ok()) {
    if (want) Fail("refused a text that fills", err.message());
    if (err.message().rfind("template: fuzz:", 0) != 0) {
      Fail("unnamed error", err.message());
    }
    if (t.Execute(kRecord) != *Fill(kBefore, kRecord)) {
      Fail("a failed parse changed the template", err.message());
    }
    return 0;
  }
  if (!want) Fail("accepted a text with a bad action", text);
  if (t.Execute(kRecord) != *want) Fail("another fill", t.Execute(kRecord));
  return 0;
}
