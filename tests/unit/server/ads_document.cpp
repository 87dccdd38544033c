/*
 * Runs one advertising document through ads_with_links and compares the resulting JSON text as a
 * whole, which checks key order, dropped members and untouched slots together.
 */
#include "server/ads_document.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(AdsDocument, LinksComeFromTheDeploymentAsPlainHostsOnly) {
  const auto lookup = [](std::string_view key) -> std::string {
    if (key == "communityDomain") return "quarlix.test";
    if (key == "partner") return "play.partner.test";
    // A value with a path or query is no plain host, so slot c ends up without a url.
    if (key == "odd") return "evil.test/?x=";
    return "";
  };
  // Slot d brings its own url and a key that looks up to an empty string; neither may leave a url
  // behind. The bare 7 must pass through in its place.
  const auto ads = json(R"({"heading":"Featured","slots":[
      {"image":"a.png","link":"communityDomain"},
      {"image":"b.png","link":"partner"},
      {"image":"c.png","link":"odd"},
      {"image":"d.png","link":"missing","url":"https://elsewhere.test/"},
      {"image":"e.png"},
      7]})");
  EXPECT_EQ(to_json_text(ads_with_links(ads, lookup)),
            R"({"heading":"Featured","slots":[{"image":"a.png","url":"https://quarlix.test/"},)"
            R"({"image":"b.png","url":"https://play.partner.test/"},{"image":"c.png"},{"image":"d.png"},)"
            R"({"image":"e.png"},7]})");
  EXPECT_EQ(ads_with_links(json("[1]"), lookup), json("[1]"));
}

}  // namespace
}  // namespace mirn
