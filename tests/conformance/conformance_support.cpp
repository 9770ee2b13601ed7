#include "conformance_support.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "win32.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace conformance {
namespace {

unsigned long OwnProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

std::string OwnPath() {
  char path[4096] = {};
#ifdef _WIN32
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
#else
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) path[length] = '\0';
#endif
  return path;
}

std::string UniqueName(const std::string& stem) {
  static int serial = 0;
  return "conformance-" + std::to_string(OwnProcessId()) + "-" + std::to_string(++serial) + "-" +
         stem;
}

std::string ChildReportName(unsigned long pid) {
  return "conformance-child-" + std::to_string(pid) + ".txt";
}

int RunAsChild(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::string line = GetCommandLineA();
  std::size_t blank = line.find(' ');
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
#else
  std::string rest = argc > 1 ? argv[1] : "";
#endif
  std::this_thread::sleep_for(std::chrono::milliseconds(kChildDelayMilliseconds));
  WriteWholeFile(ChildReportName(OwnProcessId()), rest);
  return static_cast<int>(kChildExitCode);
}

std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int MakeFolder(const std::string& name) {
#ifdef _WIN32
  return _mkdir(name.c_str());
#else
  return mkdir(name.c_str(), 0777);
#endif
}

bool MakeHardLink(const std::string& link, const std::string& existing) {
#ifdef _WIN32
  return CreateHardLinkA(link.c_str(), existing.c_str(), nullptr) != FALSE;
#else
  return ::link(existing.c_str(), link.c_str()) == 0;
#endif
}

int RemoveFolder(const std::string& name) {
#ifdef _WIN32
  return _rmdir(name.c_str());
#else
  return rmdir(name.c_str());
#endif
}

}  // namespace conformance
