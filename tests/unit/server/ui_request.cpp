/*
 * Calls the request handler directly, without a socket, with a host, a target and the port the
 * server is taken to listen on. The host is checked first, then the target is cut at its query or
 * fragment, decoded and matched against the embedded files. The tables fix the answers for each
 * stage: 403 for a foreign host, 400 for a path with a parent segment, and 404 for an unknown
 * name.
 */
#include "server/ui_request.h"

#include "base/encoding.h"
#include "server/embedded_files.h"
#include "support/support.h"

namespace mirn {
namespace {

constexpr std::uint16_t kPort = 47629;

TEST(UiRequest, AnswersOnlyItsOwnHost) {
  struct Case {
    std::optional<std::string_view> host;
    int status;
  };
  // The port is compared as a whole, so 476290 fails although it begins with 47629, and a host
  // without a port fails too. The last row stands for a request with no Host header.
  for (const auto& [host, status] : std::to_array<Case>({
           {"127.0.0.1:47629", 200},
           {"localhost:47629", 200},
           {"LOCALHOST:47629", 200},
           {"localhost", 403},
           {"127.0.0.1", 403},
           {"127.0.0.1:47631", 403},
           {"127.0.0.1:476290", 403},
           {"[::1]:47629", 403},
           {"evil.example:47629", 403},
           {"", 403},
           {std::nullopt, 403},
       })) {
    const auto answer = handle_ui_request(host, "/index.html", kPort);
    EXPECT_EQ(answer.status, status) << host.value_or("(none)");
    if (status == 403) {
      EXPECT_EQ(answer.body, "forbidden");
      EXPECT_EQ(answer.headers, std::vector{ui_header("Content-Type", "text/plain; charset=UTF-8")});
    }
  }
}

TEST(UiRequest, ServesTheFrontEndAndRefusesClimbingOut) {
  const auto index = find_embedded_file("index.html");
  ASSERT_TRUE(index);
  struct Case {
    std::string_view target;
    int status;
  };
  // Parent segments are refused even where the path would stay inside the root, as in
  // /a/../index.html, and also when escaped: %2E%2E%2F becomes ../ before the check. Three dots
  // are an ordinary name, hence 404. An escaped question mark starts no query, because the cut
  // comes before decoding, so it stays in the file name and nothing matches.
  for (const auto& [target, status] : std::to_array<Case>({
           {"/index.html", 200},
           {"/index.html?v=2#top", 200},
           {"/index.html#a?b", 200},
           {"/", 200},
           {"//", 200},
           {"", 200},
           {"/%69ndex.html", 200},
           {"/licenses%2Fthree.txt", 200},
           {"/a/../index.html", 400},
           {"/..", 400},
           {"/../", 400},
           {"/%2e%2e/index.html", 400},
           {"/%2E%2E%2Findex.html", 400},
           {"/.../index.html", 404},
           {"/index.html/", 404},
           {"/INDEX.HTML", 404},
           {"/SKIN/x.png", 404},
           {"/index.html%3Fv=2", 404},
           {"/%zz", 404},
       })) {
    SCOPED_TRACE(target);
    const auto answer = handle_ui_request("127.0.0.1:47629", target, kPort);
    EXPECT_EQ(answer.status, status);
    // The licence row has another body and type, so it is left out of the comparison with the
    // index page.
    if (status == 200 && target.find("three") == std::string_view::npos) {
      EXPECT_EQ(answer.body, index->data);
      EXPECT_EQ(answer.headers, std::vector({ui_header("Content-Type", "text/html; charset=utf-8"),
                                             ui_header("Cache-Control", "no-store")}));
    }
    if (status == 400) {
      EXPECT_EQ(answer.body, "");
    }
    if (status == 404) {
      EXPECT_EQ(answer.body, "404 page not found");
    }
  }
}

TEST(DecodeUrlPath, DecodesEscapesAndNothingElse) {
  struct Case {
    std::string_view text;
    std::string_view decoded;
  };
  // Each escape is decoded once: %25%32%35 gives the text %25 and not a bare percent sign.
  // Incomplete or non-hex escapes stay as written, and a plus is no space. The byte ff is not
  // valid UTF-8, so it turns into the three bytes of U+FFFD.
  for (const auto& [text, decoded] : std::to_array<Case>({
           {"/%41pp.js", "/App.js"},
           {"/fonts%2ffira.ttf", "/fonts/fira.ttf"},
           {"a+b", "a+b"},
           {"%zz%+5%4", "%zz%+5%4"},
           {"100%", "100%"},
           {"%25%32%35", "%25"},
           {"%C3%A4", "\xC3\xA4"},
           {"%ff.png", "\xEF\xBF\xBD.png"},
       })) {
    EXPECT_EQ(decode_url_path(text), decoded) << text;
  }
}

}  // namespace
}  // namespace mirn
