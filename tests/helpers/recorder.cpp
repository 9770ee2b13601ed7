// Stands in for the interpreter: appends its argv[0] and argv[1] as one record
// to the file named by RECORD_FILE, then exits with RECORD_EXIT (default 0).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* path = std::getenv("RECORD_FILE");
  if (path == nullptr) return 2;
  std::FILE* file = std::fopen(path, "ab");
  if (file == nullptr) return 2;
  // Records are "argc NUL argv0 NUL argv1 NUL LF" so any byte of the text survives.
  std::fprintf(file, "%d", argc);
  std::fputc('\0', file);
  for (int i = 0; i < argc && i < 2; ++i) {
    std::fwrite(argv[i], 1, std::strlen(argv[i]), file);
    std::fputc('\0', file);
  }
  std::fputc('\n', file);
  std::fclose(file);
  const char* code = std::getenv("RECORD_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
