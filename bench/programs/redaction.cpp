// Times the redaction of hostile texts from 1 KB to 1 MB. Each line: kind, bytes, microseconds per text (of the
// fastest round, the sizes taken in turns), nanoseconds per byte. Linear time shows as a steady last column.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "core/redaction.h"
#include "turns.h"

namespace {

struct Kind {
  const char* name;
  std::string piece;  ///< Repeated up to the size.
};

// Each piece starts a match that fails late or matches often, so that a backtracking engine would take quadratic time.
const std::vector<Kind> kKinds = {
    {"word-run", "a"},                                      // an e-mail address that never gets its '@'
    {"almost-email", "a.b+c-d@e"},                          // the domain never gets its dot and letters
    {"dotted", "1.2.3."},                                   // dotted quads that never close
    {"hex-run", "0123456789abcdef"},                        // one run too long for 32 digits
    {"uuid-like", "12345678-1234-1234-1234-"},              // UUIDs that never end
    {"keys", "password password= "},                        // key names, most without a value
    {"bearers", "bearer \t"},                               // "bearer" followed by white space only
    {"urls", "http:/https:/"},                              // schemes without their second slash
    {"secrets", "Bearer x https://a/b C:\\x\" 10.0.0.1 "},  // a match every few bytes
    {"email-then-url", "a@b.cchttp://"},  // each address ends inside a web address that runs to the end
    {"bad-domain", "a.a@1.2.3.4."},       // addresses whose domain never gets its letters, around dotted quads
    {"non-ascii", "é€ü\u00a0"},           // characters that are masked before matching
};

// Each size is one side: a round times every size once, so that a slow moment falls on one sample, not one size.
constexpr int kRounds = 15;
// Each sample covers a megabyte, a small text redacted again and again: a sample as short as one small text would
// often fall between two busy moments of the machine, which one of a megabyte never does.
constexpr std::size_t kSampleBytes = std::size_t{1} << 20;

}  // namespace

int main() {
  fmt::print("kind bytes microseconds ns-per-byte\n");
  for (const auto& kind : kKinds) {
    std::vector<std::string> texts;
    for (std::size_t bytes = 1024; bytes <= std::size_t{1} << 20; bytes *= 4) {
      auto& text = texts.emplace_back();
      while (text.size() < bytes) text += kind.piece;
      text.resize(bytes);
    }
    std::vector<std::function<double()>> sides;
    for (const auto& text : texts) {
      sides.emplace_back([&text] {
        const auto repeats = kSampleBytes / text.size();
        const auto all = mirn::bench::microseconds_of([&] {
          for (std::size_t repeat = 0; repeat < repeats; ++repeat) (void)mirn::redact_secrets(text);
        });
        return all / static_cast<double>(repeats);
      });
    }
    const auto fastest = mirn::bench::lowest_in_turns(kRounds, sides);
    for (std::size_t size = 0; size < texts.size(); ++size) {
      const auto bytes = static_cast<double>(texts[size].size());
      fmt::print("{} {} {:.0f} {:.1f}\n", kind.name, texts[size].size(), fastest[size], fastest[size] * 1000 / bytes);
    }
  }
}
