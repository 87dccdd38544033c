#include "platform/win32/command_line.h"

#include "platform/win32/wide.h"

namespace mirn::platform {

// Backslashes are literal unless a quote follows them; then each pair stands for one, and an odd one escapes
// the quote. A run before the closing quote is therefore doubled.
std::wstring quote_argument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const auto c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::wstring build_command_line(const Command& command) {
  auto line = quote_argument(to_wide(command.program.text()));
  for (const auto& argument : command.arguments) line += L" " + quote_argument(to_wide(argument));
  if (!command.unquoted_arguments.empty()) line += L" " + to_wide(command.unquoted_arguments);
  return line;
}

}  // namespace mirn::platform
