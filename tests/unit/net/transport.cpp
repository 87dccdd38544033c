#include <functional>

#include "core/cancel.h"
#include "core/version.h"
#include "net/http.h"
#include "support/stand_ins.h"

namespace mirn {
namespace {

struct TransportCase {
  const char* name;
  // May be empty; the loop calls it only when it is set.
  std::function<void(StandIns&)> arrange;
  std::function<std::string(StandIns&)> url;
  /// The body, or the start of the error text after "error: ".
  std::function<std::string(StandIns&)> expected;
  std::uint64_t timeout_seconds = 60;
};

std::string fixed(const char* text) { return text; }

std::string port_of(const std::string& url) { return url.substr(url.rfind(':') + 1); }

// A resolver's JSON answer with status 0, which means no error. The explicit array_t keeps
// "Answer" an array even for a single record.
Json dns_answer(std::initializer_list<Json> records) { return {{"Status", 0}, {"Answer", Json::array_t(records)}}; }

TEST(Transport, CasesOfTheTable) {
  NEED_STAND_INS();
  // Shared by the truncated and the stalled case.
  services->serve("transport.test", "/large", std::string(200'000, 'x'));
  services->command({{"do", "certificate"}, {"host", "untrusted.test"}, {"kind", "untrusted"}});
  services->command({{"do", "certificate"}, {"host", "wrong-name.test"}, {"kind", "wrong-name"}});
  // This body would become the outcome if the certificate were accepted, and so fail the "error:
  // tls: " expectation. The same holds for the next host.
  services->serve("untrusted.test", "/", "never");
  services->serve("wrong-name.test", "/", "never");

  const TransportCase cases[] = {
      {"through the proxy",
       {},
       [](auto&) { return fixed("https://transport.test/redirect/0"); },
       [](auto&) { return fixed("arrived"); }},
      {"NO_PROXY goes direct",
       {},
       [](StandIns& s) { return s.direct_url() + "/here"; },
       [](StandIns& s) { return "direct 127.0.0.1:" + port_of(s.direct_url()); }},
      {"gzip is undone",
       {},
       [](auto&) { return fixed("https://transport.test/gzip"); },
       [](auto&) { return fixed("unpacked"); }},
      {"ten redirects are followed",
       {},
       [](auto&) { return fixed("https://transport.test/redirect/10"); },
       [](auto&) { return fixed("arrived"); }},
      {"eleven are too many",
       {},
       [](auto&) { return fixed("https://transport.test/redirect/11"); },
       [](auto&) { return fixed("error: too many redirects"); }},
      {"truncated body",
       [](StandIns& s) {
         // The fault applies to one request only, so the later case at the same address does not
         // meet it as well.
         s.fault("transport.test/large", {{"truncate", true}, {"times", 1}});
       },
       [](auto&) { return fixed("https://transport.test/large"); }, [](auto&) { return fixed("error: io: "); }},
      {"untrusted certificate",
       {},
       [](auto&) { return fixed("https://untrusted.test/"); },
       [](auto&) { return fixed("error: tls: "); }},
      {"certificate of another name",
       {},
       [](auto&) { return fixed("https://wrong-name.test/"); },
       [](auto&) { return fixed("error: tls: "); }},
      {"overall time-out with a slow body",
       [](StandIns& s) {
         // The body stalls, and the 2 at the end of this case replaces the default of 60 seconds,
         // so the overall limit ends the request soon.
         s.fault("transport.test/large", {{"stall", true}, {"times", 1}});
       },
       [](auto&) { return fixed("https://transport.test/large"); },
       [](auto&) { return fixed("error: timeout: global"); }, 2},
      {"refused connection",
       {},
       [](auto&) { return fixed("http://127.0.0.1:1/"); },
       [](auto&) { return fixed("error: connection failed"); }},
      {"DNS fallback, second resolver",
       [](StandIns& s) {
         // Names under .invalid are reserved and never resolve in the ordinary way, which forces
         // the fallback. The first resolver fails with 503, so the second has to be asked.
         s.command({{"do", "dns"}, {"resolver", "1.1.1.1"}, {"name", "fallback.invalid"}, {"status", 503}});
         // The alias record (type 5) comes first and must be passed over for the address record
         // (type 1). The expected body shows that the request still carries the original host
         // name.
         s.command({{"do", "dns"},
                    {"resolver", "8.8.8.8"},
                    {"name", "fallback.invalid"},
                    {"body", dns_answer({{{"type", 5}, {"data", "elsewhere.invalid."}},
                                         {{"type", 1}, {"data", "127.0.0.1"}}})}});
       },
       [](StandIns& s) { return "http://fallback.invalid:" + port_of(s.direct_url()) + "/"; },
       [](StandIns& s) { return "direct fallback.invalid:" + port_of(s.direct_url()); }},
      {"no resolver knows the host",
       {},
       [](auto&) { return fixed("https://missing.fallback.invalid/"); },
       [](auto&) { return fixed("error: host not found"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.arrange) c.arrange(*services);
    // Built anew because the time-out belongs to the agent and differs between cases.
    const auto agent = std::make_unique<HttpAgent>(HttpAgent::Settings{c.timeout_seconds, true, "test"});
    const auto response = agent->send({"GET", c.url(*services)});
    // Success and failure become one string, so a single expected text can describe either.
    const auto outcome = response ? response->body : "error: " + response.error().text;
    const auto expected = c.expected(*services);
    if (expected.starts_with("error: ")) {
      // Only the start is compared; the detail after it is left open.
      EXPECT_THAT(outcome, testing::StartsWith(expected));
      // When a request succeeds unexpectedly, the line above has already reported it, and there is
      // no error to read a cause from.
      if (!response) {
        EXPECT_EQ(response.error().cause, Cause::kTransport);
      }
    } else {
      EXPECT_EQ(outcome, expected);
    }
  }
  // The body "arrived" alone would not show which way the first case went; the recorded request
  // does.
  EXPECT_FALSE(services->requests("transport.test/redirect/0").empty()) << "the proxy saw no request";
}

TEST(Transport, ResponsesOfferHeadersAndTheFinalAddress) {
  NEED_STAND_INS();
  const auto response = must(api_agent().send({"GET", "https://transport.test/redirect/2"}));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.final_url, "https://transport.test/redirect/0");
  // The headers are those of the last response, whose body "arrived" has 7 bytes.
  EXPECT_EQ(response.header("Content-Length"), "7");
  const auto seen = services->requests("transport.test/redirect/2");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(text_at(member(seen.back(), "headers"), "user-agent"),
            fmt::format("Quarlix-Launcher/{}", launcher_version()));
}

// The body tells which Authorization value reached the end of the redirect: the token when the
// host stays the same, "none" when it changes.
TEST(Transport, AuthorizationStaysWithItsHost) {
  NEED_STAND_INS();
  const std::vector<HttpHeader> token{{"Authorization", "Bearer secret"}};
  EXPECT_EQ(must(api_agent().send({"GET", "https://transport.test/to-self", token})).body, "Bearer secret");
  EXPECT_EQ(must(api_agent().send({"GET", "https://transport.test/to-other", token})).body, "none");
}

TEST(Transport, NameFallbackIsKeptPerLowerCaseHost) {
  NEED_STAND_INS();
  const auto name = "cached.fallback.invalid";
  services->command({{"do", "dns"},
                     {"resolver", "1.1.1.1"},
                     {"name", name},
                     {"body", dns_answer({{{"type", 1}, {"data", "127.0.0.1"}}})}});
  const auto url = [&](std::string_view host) {
    return fmt::format("http://{}:{}/", host, port_of(services->direct_url()));
  };
  // Counts the recorded queries for the lower-case name.
  const auto queries = [&] { return services->requests(fmt::format("name={}", name)).size(); };
  const auto agent = build_http_agent(60);

  EXPECT_TRUE(agent->send({"GET", url(name)}));
  // Another spelling of the same host must reuse the first answer, so the count stays at one.
  EXPECT_TRUE(agent->send({"GET", url("Cached.Fallback.INVALID")}));
  EXPECT_EQ(queries(), 1U);
}

TEST(HttpGetJson, StatusesDocumentsAndCancel) {
  NEED_STAND_INS();
  // The blanks and the newline after the object must not count as a second document; "1 2" below
  // does, and is refused.
  services->serve("json.test", "/object",
                  R"({"a": 1}  )"
                  "\n");
  services->serve("json.test", "/list", R"([{"a": 1}, 2])");
  services->serve("json.test", "/two", "1 2");
  services->command({{"do", "serve"}, {"host", "json.test"}, {"path", "/empty"}, {"status", 204}});

  EXPECT_EQ(must(http_get_json("https://json.test/object")), json(R"({"a": 1})"));
  // Even a 2xx status is an error when it is 204, which brings no document.
  EXPECT_EQ(error_of(http_get_json("https://json.test/empty")), "https://json.test/empty: HTTP 204");
  EXPECT_EQ(error_of(http_get_json("https://json.test/nothing")), "https://json.test/nothing: HTTP 404");
  EXPECT_THAT(error_of(http_get_json("https://json.test/two")), testing::HasSubstr("line 1"));
  EXPECT_EQ(must(http_get_json_list("https://json.test/list")).size(), 2U);
  EXPECT_THAT(error_of(http_get_json_list("https://json.test/object")), testing::HasSubstr("array"));

  const CancelToken token;
  token.cancel();
  // The scope lasts until the end of the test, so it has to come after the requests that are meant
  // to succeed.
  const CancelScope scope(token);
  EXPECT_EQ(error_of(http_get_json("https://json.test/cancelled")), "cancelled");
  // Cancelling beforehand stops the request from being sent at all.
  EXPECT_TRUE(services->requests("json.test/cancelled").empty());
}

}  // namespace
}  // namespace mirn
