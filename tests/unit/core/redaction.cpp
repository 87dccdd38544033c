#include "core/redaction.h"

#include <re2/re2.h>

#include <random>

#include "support/support.h"

namespace mirn {
namespace {

struct Case {
  std::string_view text;
  std::string_view redacted;
};

TEST(Redaction, ReplacesEachKindOfSecret) {
  const Case cases[] = {
      // Tokens after "bearer", also inside a longer word, and key names with their separator and value.
      {"header Bearer eyJ.abc-def rest", "header [redacted] rest"},
      {"xbearer\ttok", "x[redacted]"},
      {"password: 'hunter2' rest", "[redacted]' rest"},
      {"PASSWORD=abc,next", "[redacted],next"},
      {"refresh-token = x}", "[redacted]}"},
      {"accesstoken:x", "[redacted]"},
      {"java --username Steve --uuid 0f1e --width 854", "java [redacted] [redacted] --width 854"},
      // The token after "Bearer" and the value of a quoted JSON key go too.
      {"Authorization: Bearer abc.def", "[redacted]"},
      {"authorization=bearer  abc", "[redacted]"},
      {R"({"access_token":"XYZ","expires":3600})", R"({"[redacted]","expires":3600})"},
      {R"({'refresh_token': 'r1'})", R"({'[redacted]'})"},
      // Addresses, paths, e-mail addresses, digests, UUIDs and dotted quads.
      {"GET https://api.example.com/v1?key=1 failed", "GET [redacted] failed"},
      {"<a href=\"http://x.y/z\">", "<a href=\"[redacted]\">"},
      {R"(cannot open C:\Users\Ann Lee\AppData\x.json: denied)"
       "\nnext line",
       "cannot open [redacted]\nnext line"},
      {R"(path "d:\games\mc" missing)", R"(path "[redacted]" missing)"},
      {"from ann.lee+mc@mail.example.org.", "from [redacted]."},
      {"id 0123456789abcdef0123456789ABCDEF end", "id [redacted] end"},
      {"uuid 123e4567-E89B-12d3-a456-426614174000.", "uuid [redacted]."},
      {"connect 192.168.0.10:25565", "connect [redacted]:25565"},
      {"version 1.20.1.4", "version [redacted]"},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(redact_secrets(text), redacted) << text;
}

TEST(Redaction, KeepsWhatIsNoSecret) {
  const std::string_view kept[] = {
      "Mirn Client 0.3.123 started",
      "digest 0123456789abcdef0123456789abcdef01234567 differs",  // 40 digits, not 32
      "hex 0123456789abcdef0123456789abcde",                      // 31 digits
      "ftp://host/file and mailto:nobody",
      "bearer",
      "password",
      "token: abc",
      "a/b/c and relative\\path",
      "at 12:30:45, 1.2.3",
      "",
  };
  for (const auto text : kept) EXPECT_EQ(redact_secrets(text), text);
}

TEST(Redaction, KnowsUnicodeWordsAndSpaces) {
  const Case cases[] = {
      // A word character of any script stops a boundary, and is part of an e-mail address.
      {"é0123456789abcdef0123456789abcdef", "é0123456789abcdef0123456789abcdef"},
      {"Größe 10.0.0.1", "Größe [redacted]"},
      {"10.0.0.1ö", "10.0.0.1ö"},
      {"mail jürgen@exämple.de now", "mail [redacted] now"},
      // Non-ASCII white space ends a token and separates "bearer" from it.
      {"Bearer\u00a0tok\u3000next", "[redacted]\u3000next"},
      // Characters that are neither stay as they are, around a match and inside one.
      {"→ https://x.y/ä€ ←", "→ [redacted] ←"},
      {"Pfad C:\\Nutzer\\Jürgen\\spiel.log", "Pfad [redacted]"},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(redact_secrets(text), redacted) << text;
}

TEST(Redaction, CutsTheResultTo32000Characters) {
  EXPECT_EQ(redact_secrets(std::string(40'000, 'x')), std::string(32'000, 'x'));
  // The cut comes after the replacement, and counts characters, not bytes.
  const auto path = "C:\\" + std::string(50'000, 'p') + "\n" + std::string(31'990, 'y');
  EXPECT_EQ(redact_secrets(path), "[redacted]\n" + std::string(31'989, 'y'));
  std::string umlauts;
  for (int i = 0; i < 33'000; ++i) umlauts += "ü";
  EXPECT_EQ(redact_secrets(umlauts), umlauts.substr(0, 64'000));
}

TEST(Redaction, TurnsInvalidBytesIntoReplacementCharacters) { EXPECT_EQ(redact_secrets("a\xff b"), "a\uFFFD b"); }

/// The plain way: one search with the whole pattern after another.
std::string redacted_by_the_whole_pattern(std::string_view text) {
  std::string redacted;
  std::size_t copied = 0;
  re2::StringPiece match;
  while (detail::redaction_regex().Match(text, copied, text.size(), RE2::UNANCHORED, &match, 1)) {
    const auto start = static_cast<std::size_t>(match.data() - text.data());
    redacted.append(text.substr(copied, start - copied)) += "[redacted]";
    copied = start + match.size();
  }
  return redacted.append(text.substr(copied));
}

// The fast search splits the pattern around e-mail addresses; texts of pieces that begin, end or break one show that
// it finds the same matches.
TEST(Redaction, MatchesWhatTheWholePatternMatches) {
  const std::string_view pieces[] = {"a",
                                     "b.",
                                     "@",
                                     "cc",
                                     ".de",
                                     "1",
                                     "2.3.",
                                     "-",
                                     "+",
                                     "_",
                                     " ",
                                     "\t",
                                     ":",
                                     "=",
                                     "\"",
                                     "'",
                                     "}",
                                     ",",
                                     "<",
                                     "C:\\",
                                     "x/",
                                     "0f",
                                     "0123456789abcdef",
                                     "12345678-",
                                     "1234-",
                                     "http://",
                                     "https:/",
                                     "bearer",
                                     "Bearer ",
                                     "password",
                                     "access_token",
                                     "--uuid",
                                     "\n"};
  std::mt19937 random(20261228);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 60);
  for (int round = 0; round < 20'000; ++round) {
    std::string text;
    for (int count = length(random); count > 0; --count) text += pieces[piece(random)];
    ASSERT_EQ(redact_secrets(text), redacted_by_the_whole_pattern(text)) << text;
  }
}

}  // namespace
}  // namespace mirn
