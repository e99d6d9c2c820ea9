// A program built against an installed pronix without CMake, by the
// Makefile or meson.build beside it, that calls every function of
// pronix's headers. It prints a word as the pronix command makes it; a
// word of six letters and a digit from the system's random source, and
// the entropy of the default shape; a word of the alphabets "a" and "b"
// (having checked, without printing them, that a batch of all the
// one-digit words holds each of the ten once, and that a phrase of 64 bits
// is the four default words that Words gives, which hold that much
// min-entropy, and that the two-digit words without "69" are the 99
// others, with the figures of what is left); for each changelog named on the
// command line, its version read from the file and from the text; the usage of
// an option set of its own; and its own version and revision. -v and -vv print
// the version in its own CHANGELOG.md, and that with the revision.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/base.hpp"
#include "pronix/changelog.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"
#include "pronix/pronix.hpp"

namespace {

int fail(const pronix::base::Error& err) {
  std::fprintf(stderr, "app: %s\n", err.message().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  pronix::flag::FlagSet& flags = pronix::flag::CommandLine();
  flags.SetName(argv[0]);
  imprex::InitFlags();
  flags.Int64(&pronix::PrefixLength, "p", "letters of the first word");
  flags.Int64(&pronix::DigitLength, "d", "digits of the first word");
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Exits with status 2 on a bad command line, so returns only success.
  static_cast<void>(flags.Parse(args));
  imprex::AsFlagged();
  // AsFlagged ends the process after -v or -vv.
  if (imprex::Show || imprex::Verbose) return 1;

  std::printf("%s\n", pronix::New().c_str());
  // The engine may be a temporary, as std::shuffle's may.
  std::printf("%s %.2f\n",
              pronix::Word(pronix::Shape{6, 1}, pronix::SystemRandom{}).c_str(),
              pronix::EntropyBits(pronix::Shape{}));
  const pronix::Shape digit{0, 1};
  std::vector<std::string> digits;
  if (const pronix::base::Error err =
          pronix::UniqueWords(digit, pronix::PoolSize(digit),
                              std::mt19937_64{std::random_device{}()}, &digits);
      !err.ok()) {
    return fail(err);
  }
  std::sort(digits.begin(), digits.end());
  if (digits != std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9"}) {
    std::fprintf(stderr, "app: the one-digit words are not ten\n");
    return 1;
  }
  // A phrase strong enough for a secret: four default words at 64 bits,
  // the words that Words gives for the same engine and seed.
  std::string phrase;
  if (const pronix::base::Error err = pronix::Phrase(
          64, pronix::Shape{}, "-", std::mt19937_64{42}, &phrase);
      !err.ok()) {
    return fail(err);
  }
  std::string joined;
  for (const std::string& word :
       pronix::Words(pronix::Shape{}, 4, std::mt19937_64{42})) {
    joined += (joined.empty() ? "" : "-") + word;
  }
  if (phrase != joined || 4 * pronix::MinEntropyBits(pronix::Shape{}) < 64) {
    std::fprintf(stderr, "app: the phrase \"%s\" is not the words \"%s\"\n",
                 phrase.c_str(), joined.c_str());
    return 1;
  }
  // Two digits without "69": 99 words, each alike, so that both entropies
  // are log2(99), and a phrase of 64 bits needs ten of them.
  pronix::Exclusions list;
  const std::string_view views[] = {"69"};
  const std::vector<std::string> strings = {"69"};
  if (const pronix::base::Error err = pronix::MakeExclusions(views, &list);
      !err.ok()) {
    return fail(err);
  }
  if (const pronix::base::Error err = pronix::MakeExclusions(strings, &list);
      !err.ok()) {
    return fail(err);
  }
  const pronix::Shape two{0, 2};
  double bits = 0, min_bits = 0;
  std::uint64_t count = 0;
  std::string word, kept;
  std::vector<std::string> some, all;
  if (const pronix::base::Error err =
          pronix::EntropyBits(two, list, &bits).ok() &&
                  pronix::MinEntropyBits(two, list, &min_bits).ok()
              ? pronix::PhraseWords(64, two, list, &count)
              : pronix::base::Error("the figures of a list failed");
      !err.ok()) {
    return fail(err);
  }
  std::mt19937_64 engine{std::random_device{}()};
  if (const pronix::base::Error err =
          pronix::Word(two, list, engine, &word).ok() &&
                  pronix::Words(two, list, 100, engine, &some).ok() &&
                  pronix::UniqueWords(two, list, 99, engine, &all).ok()
              ? pronix::Phrase(64, two, list, "", engine, &kept)
              : pronix::base::Error("the words of a list failed");
      !err.ok()) {
    return fail(err);
  }
  some.push_back(word);
  some.insert(some.end(), all.begin(), all.end());
  const bool none = std::none_of(
      some.begin(), some.end(), [](const std::string& w) { return w == "69"; });
  if (pronix::PoolSize(two, list) != 99 || all.size() != 99 || !none ||
      bits != min_bits || bits < 6.6 || bits > 6.7 || count != 10 ||
      kept.size() != 20) {
    std::fprintf(stderr, "app: the words without \"69\" are not the 99 left\n");
    return 1;
  }
  const std::string_view alphabets[] = {"a", "b"};
  std::printf("%s\n", pronix::NewWord(alphabets).c_str());

  for (const std::string_view file : flags.Args()) {
    imprex::Imprex record;
    if (const pronix::base::Error err = imprex::ParseChangelog(record, file);
        !err.ok()) {
      return fail(err);
    }
    const std::string text = "## [" + record.ChangelogVersion + "]\n";
    std::string version;
    if (const pronix::base::Error err =
            imprex::NewChangelog(text).Version(&version);
        !err.ok()) {
      return fail(err);
    }
    std::printf("%s %s\n", record.ChangelogVersion.c_str(), version.c_str());
  }

  pronix::flag::FlagSet own("own", pronix::flag::ErrorHandling::kContinue);
  bool loud = false;
  own.Bool(&loud, "loud", "say it loudly");
  const std::vector<std::string_view> help = {"-h"};
  if (own.Parse(help) == pronix::flag::FlagSet::HelpRequested()) {
    std::printf("%s: %s", own.name().c_str(), own.Usage().c_str());
  }

  // Print and PrintDetails flush stdout, then write past its buffer.
  imprex::Print();
  std::printf(" ");
  imprex::PrintDetails();
  std::printf("\n");
  return 0;
}
