// The reference for the start of the real window: the same window host with an empty page, shown once the page has
// drawn its first frame, which is when the launcher shows its window too.
#include <cstdio>

#include "base/encoding.h"
#include "base/on_exit.h"
#include "core/files.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/window.h"

int main() {
  using namespace mirn;
  platform::prepare_process("Quarlix.MirnClient.Bench");
  const auto data = platform::temp_directory().child("mirn-bench-" + to_hex(platform::random_bytes(6)));
  // Declared before the window, so that the webview has let go of its folder when this runs.
  const OnExit remove_data([&] {
    if (data) std::ignore = remove_tree(*data);
  });
  auto window = platform::create_window({.title = "Bare window", .size = {1280, 800}, .minimum_size = {1100, 680}});
  if (!data || !window) {
    std::fputs("could not open the window\n", stderr);
    return 1;
  }
  platform::WebviewOptions page;
  page.user_data_folder = *data;
  page.html = "<!doctype html><title>bare</title>";
  page.start_script =
      "addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => window.ipc.postMessage('drawn')));";
  auto* shown = window->get();
  page.on_message = [shown](std::string_view, std::string_view) { shown->show(); };
  auto opened = (*window)->open_webview(std::move(page));
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().text.c_str());
    return 1;
  }
  platform::run_event_loop([] { platform::quit_event_loop(); });
  return 0;
}
