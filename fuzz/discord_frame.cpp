// What arrives on Discord's local socket: frames of an opcode, a length and a JSON body.
#include <sys/socket.h>
#include <unistd.h>

#include "community/discord.h"
#include "fuzz_support.h"

using namespace mirn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  int buffer = 1 << 20;
  ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  const auto sent = ::send(ends[0], data, size, MSG_NOSIGNAL);
  ::close(ends[0]);
  if (sent != static_cast<ssize_t>(size)) {
    ::close(ends[1]);
    return 0;
  }
  platform::LocalChannel pipe(ends[1]);
  while (const auto frame = discord_read_frame(pipe)) std::ignore = parse_json(frame->second);
  return 0;
}
