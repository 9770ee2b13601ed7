#include "recording.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace e2e {

std::string RecordInto(const ScratchDir& folder) {
  std::string recordFile = folder.File("record.bin");
  setenv("COMSPEC", BinPath("recorder").c_str(), 1);
  setenv("RECORD_FILE", recordFile.c_str(), 1);
  return recordFile;
}

WorkingFolder::WorkingFolder(const ScratchDir& folder)
    : previous_(std::filesystem::current_path().string()) {
  if (chdir(folder.Path().c_str()) != 0) throw std::runtime_error("chdir " + folder.Path());
}

WorkingFolder::~WorkingFolder() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}

std::vector<Recorded> ReadRecords(const std::string& recordFile) {
  std::string bytes = ReadFileBytes(recordFile);
  std::vector<Recorded> records;
  std::size_t at = 0;
  auto field = [&]() {
    std::size_t end = bytes.find('\0', at);
    std::string text = bytes.substr(at, end - at);
    at = end + 1;
    return text;
  };
  while (at < bytes.size()) {
    Recorded record{std::atoi(field().c_str()), "", ""};
    if (record.argc > 0) record.argv0 = field();
    if (record.argc > 1) record.argv1 = field();
    ++at;  // the record's LF
    records.push_back(record);
  }
  return records;
}

std::vector<std::string> RecordedCommands(const std::string& recordFile) {
  std::vector<std::string> commands;
  for (const Recorded& record : ReadRecords(recordFile)) commands.push_back(record.argv1);
  return commands;
}

}  // namespace e2e
