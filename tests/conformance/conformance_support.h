// Shared pieces of the conformance tests: the program as its own child, and
// files with names of their own in the current folder.
#pragma once

#include <string>

namespace conformance {

// The child's exit code, and how long it waits before it reports.
constexpr unsigned long kChildExitCode = 42;
constexpr int kChildDelayMilliseconds = 300;

// Full path of this test program.
std::string OwnPath();

// A file name in the current folder that no other test run uses.
std::string UniqueName(const std::string& stem);

// The file the child started with process id `pid` writes its report into.
std::string ChildReportName(unsigned long pid);

// Run as the child (argv[0] is "-"): waits kChildDelayMilliseconds, writes the
// command line after its first word and blank into ChildReportName(own pid),
// and returns kChildExitCode.
int RunAsChild(int argc, char** argv);

// Makes the folder `name`, or removes it when empty; 0 when done, as mkdir and rmdir give.
int MakeFolder(const std::string& name);
int RemoveFolder(const std::string& name);

// Makes `link` a second name of the file `existing`; true when done.
bool MakeHardLink(const std::string& link, const std::string& existing);

std::string ReadWholeFile(const std::string& name);
void WriteWholeFile(const std::string& name, const std::string& bytes);

}  // namespace conformance
