/*
 * Checks the fallback that resolves a host through DNS over HTTPS: which texts count as addresses,
 * which records of an answer are used, and what a URL turns into.
 */
#include "net/dns_fallback.h"

#include "support/stand_ins.h"

namespace mirn {
namespace {

// IPv6 is accepted shortened and with an IPv4 tail, but "::" may appear once only and a group has
// at most four digits.
TEST(DnsFallback, AddressTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},
      {"255.255.255.255", true},
      {"256.0.0.1", false},
      {"1.2.3", false},
      {"1.2.3.4.5", false},
      {"::1", true},
      {"2001:db8::8a2e:370:7334", true},
      {"::ffff:1.2.3.4", true},
      {"1::2::3", false},
      {"12345::", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_ip_address(text), expected) << text;
}

// The type must be the integer 1, so "1" and 1.0 are passed over, as is data that is no address.
// Bad records are skipped without spoiling the good ones around them.
TEST(DnsFallback, OnlyARecordsWithAddressesCount) {
  const auto answer = json(R"({"Answer": [
      {"type": 5, "data": "alias.example."}, {"type": 1, "data": "10.0.0.1"}, {"type": 1, "data": "not an address"},
      {"type": "1", "data": "10.0.0.2"}, {"type": 1.0, "data": "10.0.0.3"}, {"type": 1, "data": 7}, "junk",
      {"type": 1, "data": "10.0.0.4"}]})");
  EXPECT_EQ(doh_answer_addresses(answer), (std::vector<std::string>{"10.0.0.1", "10.0.0.4"}));
  EXPECT_TRUE(doh_answer_addresses(json(R"({"Status": 3})")).empty());
}

TEST(DnsFallback, HandsOnEightWithThePortOfTheUrl) {
  NEED_STAND_INS();
  Json::array_t records;
  // Twelve records, more than the eight that are handed on; the first ones are kept in order.
  for (int i = 1; i <= 12; i++) records.push_back({{"type", 1}, {"data", fmt::format("10.0.0.{}", i)}});
  services->command({{"do", "dns"},
                     {"resolver", "1.1.1.1"},
                     {"name", "many.example"},
                     {"body", {{"Status", 0}, {"Answer", records}}}});
  const auto found = dns_fallback("https://Many.Example/path");
  ASSERT_TRUE(found);
  // The host keeps the spelling of the URL, although the answer is filed under the name in lower
  // case.
  EXPECT_EQ(found->host, "Many.Example");
  EXPECT_EQ(found->port, 443);
  EXPECT_EQ(found->addresses.size(), 8U);
  EXPECT_EQ(found->addresses.front(), "10.0.0.1");
  // Without a port in the URL the scheme decides: 80 for http, 443 for https.
  EXPECT_EQ(dns_fallback("http://many.example/")->port, 80);
  EXPECT_EQ(dns_fallback("http://many.example:8080/")->port, 8080);

  for (const auto* url : {"http://LOCALHOST/", "http://10.1.1.1/", "http://[::1]:8/"}) {
    EXPECT_FALSE(dns_fallback(url)) << url;
  }
  // An empty result could also come from a lookup without an answer, so this makes sure that none
  // was sent.
  EXPECT_TRUE(services->requests("name=localhost").empty());
  EXPECT_TRUE(services->requests("name=10.1.1.1").empty());
}

}  // namespace
}  // namespace mirn
