// Stands in for the setup program that a download can carry: it notes where it ran and with which arguments in the
// file that MIRN_SETUP_RECORD names, one line each, and ends. The launcher ignores its exit code, so it gives 3.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* record = std::getenv("MIRN_SETUP_RECORD");
  if (record == nullptr) return 2;
  std::FILE* file = std::fopen(record, "w");
  if (file == nullptr) return 2;
  for (int i = 0; i < argc; i++) std::fprintf(file, "%s\n", argv[i]);
  std::fclose(file);
  return 3;
}
