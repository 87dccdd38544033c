/*
 * Turns Windows error codes and status values into the program's own errors, with the system's
 * message where there is one and a cause for the codes that callers may want to tell apart.
 */
#include "platform/win32/os_error.h"

#include "base/text.h"
#include "platform/win32/wide.h"

namespace mirn::platform {

Error os_error(DWORD code) {
  wchar_t* message = nullptr;
  // The system allocates the message, so LocalFree must release it; a null pointer after a failure
  // is accepted there. Inserts are ignored because no arguments are passed for them.
  const auto flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const auto size = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  auto text = size ? std::string(trim(from_wide({message, size}))) : std::string("unknown system error");
  LocalFree(message);

  Error error{fmt::format("{} (os error {})", text, code), Cause::kOther, static_cast<int>(code)};
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) error.cause = Cause::kNotFound;
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) error.cause = Cause::kAlreadyExists;
  return error;
}

Failure status_failure(std::string_view doing, LONG status) {
  return fail("could not {}: the system refused (status 0x{:08X})", doing, static_cast<ULONG>(status));
}

}  // namespace mirn::platform
