// Stores a community backend login in the data folder under APPDATA, as signing in to the chat would, for the
// end-to-end tests of what reads it in another process.
//   store-community-login TOKEN UUID NAME

#include <fmt/format.h>

#include "community/backend.h"
#include "platform/environment.h"

int main() {
  using namespace mirn;
  const auto& arguments = platform::command_line();
  if (arguments.size() != 4) {
    fmt::print(stderr, "usage: store-community-login TOKEN UUID NAME\n");
    return 2;
  }
  const auto stored =
      save_community_login(BackendLogin{.token = arguments[1], .uuid = arguments[2], .name = arguments[3]});
  if (!stored) {
    fmt::print(stderr, "{}\n", stored.error().text);
    return 1;
  }
  return 0;
}
