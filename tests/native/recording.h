// Running stage code in-process against the recording interpreter.
#pragma once

#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// What one start of the recording interpreter saw.
struct Recorded {
  int argc;
  std::string argv0;
  std::string argv1;
};

// Points COMSPEC at bin/recorder writing into `folder`; returns the record file.
std::string RecordInto(const ScratchDir& folder);

// Makes `folder` the working folder while it lives, so that stage code run in
// the test process sees the files of that folder alone, not those of the
// folder the tests run in.
class WorkingFolder {
 public:
  explicit WorkingFolder(const ScratchDir& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::string previous_;
};

// The starts recorded in `recordFile`, in order.
std::vector<Recorded> ReadRecords(const std::string& recordFile);

// The command texts of the recorded starts, in order.
std::vector<std::string> RecordedCommands(const std::string& recordFile);

}  // namespace e2e
