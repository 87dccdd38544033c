#include "platform/shell.h"

#include <windows.h>

#include <shellapi.h>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/subprocess.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

Result<void> start_tool(FixedName tool, std::vector<std::string> arguments, std::string unquoted = {}) {
  Command command;
  command.program = system32_dir(tool);
  command.arguments = std::move(arguments);
  command.unquoted_arguments = std::move(unquoted);
  TRY(spawn(command));
  return {};
}

}  // namespace

Path system32_dir(FixedName tool) {
  auto windows = environment_variable("SystemRoot");
  if (!windows) windows = environment_variable("windir");
  if (!windows) windows = "C:\\Windows";
  // Explorer lies in the Windows folder itself.
  if (equals_ignore_case(tool.text, "explorer.exe")) return Path(*windows) / tool;
  return Path(*windows) / "System32" / tool;
}

Result<void> open_in_explorer(const Path& path) { return start_tool("explorer.exe", {path.text()}); }

Result<void> reveal_in_explorer(const Path& file) {
  // Explorer reads this switch by rules of its own; a path holds no quote.
  return start_tool("explorer.exe", {}, fmt::format("/select,\"{}\"", file.text()));
}

Result<void> move_to_recycle_bin(const Path& file) {
  // The shell's own file operation: only it keeps what the Recycle Bin needs to restore the file. The list ends with
  // two zeros, and the shell takes no long-path prefix.
  auto source = to_wide(file.text());
  source.append(2, L'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = source.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted)
    return fail("could not move the file to the Recycle Bin");
  return {};
}

Result<void> start_explorer(std::string_view argument) { return start_tool("explorer.exe", {std::string(argument)}); }

Result<void> open_url_in_browser(std::string_view url) {
  // The handler takes the rest of the command line as the address, quotes included.
  return start_tool("rundll32.exe", {"url.dll,FileProtocolHandler"}, std::string(url));
}

}  // namespace mirn::platform
