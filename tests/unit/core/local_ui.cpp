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

}  // namespace
}  // namespace mirn
