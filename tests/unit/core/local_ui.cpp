#include "core/local_ui.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(LocalUiUrl, OnlyTheServerItselfAndTheBlankPage) {
  const struct {
    std::string_view url;
    bool local;
  } cases[] = {
      {"http://127.0.0.1:8080", true},
      {"http://127.0.0.1:8080/", true},
      {"http://127.0.0.1:8080/index.html", true},
      {"http://127.0.0.1:8080/a/b?c=1#d", true},
      {"about:blank", true},
      {"http://127.0.0.1:80801/index.html", false},
      {"http://127.0.0.1:80801", false},
      {"http://127.0.0.1:808", false},
      {"http://127.0.0.1:8080?x=1", false},
      {"http://127.0.0.1:8080#top", false},
      {"http://127.0.0.1:8080@evil.example/", false},
      {"HTTP://127.0.0.1:8080/index.html", false},
      {"http://localhost:8080/index.html", false},
      {"https://127.0.0.1:8080/index.html", false},
      {"http://127.0.0.1:8081/index.html", false},
      {"about:blank#x", false},
      {"About:blank", false},
      {"", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(is_local_ui_url(url, 8080), local) << url;
}

TEST(LocalUi, OnlyObjectAddressesOfOurOwnPagesCountAsDownloads) {
  const struct {
    std::string_view url;
    bool local;
  } cases[] = {
      {"blob:http://127.0.0.1:8080/0b5e0c8e-9a7e-4c1f-8d2e-3f1a2b3c4d5e", true},
      {"blob:http://127.0.0.1:8081/0b5e0c8e", false},
      {"blob:http://127.0.0.1:80801/0b5e0c8e", false},
      {"blob:https://evil.example/0b5e0c8e", false},
      {"blob:about:blank", false},
      {"http://127.0.0.1:8080/index.html", false},
      {"BLOB:http://127.0.0.1:8080/x", false},
      {"blob:", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(is_local_blob_url(url, 8080), local) << url;
}

}  // namespace
}  // namespace mirn
