// Installs one mod loader into the data folder under APPDATA and prints one JSON line of what came of it, for the
// end-to-end tests: the installation has no request of its own, since the launch asks for it.
//   install-loader LOADER MC JAVA [CANCEL_WHEN]
// JAVA is a path, or "runtime:COMPONENT" for the Java of that runtime, installed first. CANCEL_WHEN is "after:MS", or
// "when:PATH" to cancel once that path exists.
// prints {"status": [...], "id": ..., "inheritsFrom": ..., "libraries": [...]} or {"status": [...], "error": ...}.

#include <fmt/format.h>

#include "base/text.h"
#include "catalogue/java_runtime.h"
#include "catalogue/loader_install.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/threads.h"
#include "net/download.h"
#include "platform/clock.h"
#include "platform/environment.h"

int main() {
  using namespace mirn;
  const auto& arguments = platform::command_line();
  if (arguments.size() < 4) {
    fmt::print(stderr, "usage: install-loader LOADER MC JAVA [after:MS | when:PATH]\n");
    return 2;
  }

  const CancelToken token;
  const CancelScope scope(token);
  if (arguments.size() > 4) {
    const std::string_view when = arguments[4];
    const Milliseconds delay(parse_integer(without_prefix(when, "after:")).value_or(0));
    const Path path(std::string(without_prefix(when, "when:")));
    const auto due = [=, start = steady_now()] {
      return when.starts_with("when:") ? path_exists(path) : elapsed_since(start) >= delay;
    };
    if (!start_detached([token, due] {
          while (!due()) sleep_for(10ms);
          token.cancel();
        })) {
      return 1;
    }
  }

  auto statuses = Json::array();
  const auto java = [&]() -> Result<Path> {
    const std::string_view given = arguments[3];
    if (!given.starts_with("runtime:")) return Path(std::string(given));
    return ensure_java_runtime(without_prefix(given, "runtime:"));
  };
  const auto installed = [&]() -> Result<std::optional<InstalledLoader>> {
    return install_loader(arguments[1], arguments[2], TRY(java()),
                          [&](std::string_view text) { statuses.push_back(text); });
  }();
  save_verified_cache();

  Json result = {{"status", statuses}};
  if (!installed) {
    result["error"] = installed.error().text;
  } else if (!*installed) {
    result["id"] = nullptr;
  } else {
    result["id"] = (*installed)->id;
    result["inheritsFrom"] = (*installed)->json.inherits_from;
    auto& libraries = result["libraries"] = Json::array();
    for (const auto& library : (*installed)->json.libraries) libraries.push_back(library.name);
  }
  fmt::print("{}\n", to_json_text(result));
  return 0;
}
