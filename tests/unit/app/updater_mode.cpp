#include "app/updater_mode.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(UpdaterPage, CarriesItsLogoAndFontInlineAndNoLongerNamesTheirFiles) {
  const auto page = build_updater_page();
  ASSERT_THAT(page, testing::HasSubstr("window.U = U"));
  EXPECT_THAT(page, testing::Not(testing::HasSubstr("brand/mirn-mark.png")));
  EXPECT_THAT(page, testing::Not(testing::HasSubstr("fonts/oskel-pixel-caps-regular.ttf")));
  EXPECT_THAT(page, testing::HasSubstr("src=\"data:image/png;base64,iVBOR"));
  EXPECT_THAT(page, testing::HasSubstr("url(data:font/ttf;base64,"));
}

TEST(UpdaterPage, StaysOnInlineDocuments) {
  const struct {
    std::string_view url;
    bool allowed;
  } cases[] = {
      {"data:text/html,hi", true},
      {"about:blank", true},
      {"about:blank#x", false},
      {"https://example.test/", false},
      {"data", false},
      {"", false},
      {"http://127.0.0.1:1/index.html", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(allow_updater_navigation(url), allowed) << url;
}

}  // namespace
}  // namespace mirn
