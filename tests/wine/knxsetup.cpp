// Stands in for the setup tool on Windows: appends one line "started" to
// setup.log in the folder it was started in, so a test can count its starts.
#include <cstdio>

int main() {
  std::FILE* file = std::fopen("setup.log", "ab");
  if (file == nullptr) return 1;
  std::fputs("started\n", file);
  std::fclose(file);
  return 0;
}
