// Under Wine the launcher reaches Discord through a named pipe, which only a Windows program can serve. This one
// serves \\.\pipe\discord-ipc-{number} and relays each connection to the test's stand-in on a loopback TCP port:
//   discord-relay.exe PORT [NUMBER]
// It prints "ready" once the pipe exists and runs until it is ended.

#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void pipe_to_socket(HANDLE pipe, SOCKET socket) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    if (send(socket, buffer, static_cast<int>(got), 0) <= 0) break;
  }
  shutdown(socket, SD_BOTH);
}

void socket_to_pipe(SOCKET socket, HANDLE pipe) {
  char buffer[4096];
  int got = 0;
  while ((got = recv(socket, buffer, sizeof(buffer), 0)) > 0) {
    DWORD written = 0;
    if (!WriteFile(pipe, buffer, static_cast<DWORD>(got), &written, nullptr)) break;
  }
  // Ends the pipe's reader too.
  DisconnectNamedPipe(pipe);
}

void relay(HANDLE pipe, unsigned short port) {
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    std::thread back(socket_to_pipe, socket, pipe);
    pipe_to_socket(pipe, socket);
    back.join();
  }
  closesocket(socket);
  DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const auto port = static_cast<unsigned short>(std::wcstoul(argv[1], nullptr, 10));
  const std::wstring name = std::wstring(LR"(\\.\pipe\discord-ipc-)") + (argc > 2 ? argv[2] : L"0");
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  bool announced = false;
  for (;;) {
    const HANDLE pipe =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                         PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 1;
    if (!announced) {
      std::puts("ready");
      std::fflush(stdout);
      announced = true;
    }
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
      CloseHandle(pipe);
      continue;
    }
    std::thread(relay, pipe, port).detach();
  }
}
