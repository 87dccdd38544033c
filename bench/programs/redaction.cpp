// Times the redaction of hostile texts from 1 KB to 1 MB. Each line: kind, bytes, microseconds, nanoseconds per byte.
// Linear time shows as a steady last column.

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/redaction.h"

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

double microseconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  fmt::print("kind bytes microseconds ns-per-byte\n");
  for (const auto& kind : kKinds) {
    for (std::size_t bytes = 1024; bytes <= std::size_t{1} << 20; bytes *= 4) {
      std::string text;
      while (text.size() < bytes) text += kind.piece;
      text.resize(bytes);
      // The best of a few runs, so that a busy machine disturbs the figure less.
      double best = 1e18;
      for (int run = 0; run < 3; ++run) {
        best = std::min(best, microseconds_of([&] { (void)mirn::redact_secrets(text); }));
      }
      fmt::print("{} {} {:.0f} {:.1f}\n", kind.name, bytes, best, best * 1000 / static_cast<double>(bytes));
    }
  }
}
