// Holds a Wine session and its desktop open until its input ends. The desktop closes a moment after the last
// program that uses it has left, and a program that starts meanwhile puts its windows on the closing one, where no
// other program finds them; the end-to-end tests keep one session for all their Wine programs.

#include <windows.h>

int main() {
  // Using the desktop is what counts as being on it.
  GetDesktopWindow();
  char byte = 0;
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read != 0) {
  }
  return 0;
}
