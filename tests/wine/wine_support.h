// Shared pieces of the tests under Wine: the registry, and running a program
// on this test's console and reading the console back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wine_test {

// The exit code of a pass whose listing gave no folder, as with Wine's own
// reg.exe, which lists the value on line 3: the rest of the pass is done.
constexpr DWORD kFolderNeverFoundExit = 40;

// The folder this test program was started from (the build tree's bin/).
std::string BinDir();

// The handover.exe under test: the one HANDOVER_EXE names (a released copy),
// else the one in BinDir().
std::string HandoverProgram();

bool Exists(const std::string& path);

// Makes the folder the other product recorded, `folder` ("C:\\Games\\Ironholder\\",
// in Unicode or in the ANSI code page), and the folders on its way, as its
// installer did: in the prefix, where Windows' rules for names apply
// (trailing blanks and dots dropped). False when no folder is there after.
bool MakeRecordedFolder(const std::wstring& folder);
bool MakeRecordedFolder(const std::string& folder);

// Waits up to `seconds` for `path` to hold at least `lines` LF-ended lines.
bool WaitForLines(const std::string& path, std::size_t lines, double seconds);

// Starts `commandLine` with `program` in `folder` (empty: this program's
// current folder), without waiting; the
// process, or null when it could not start. The standard handles in `startup`
// (STARTF_USESTDHANDLES) are inherited, no other handle is; `flags` are
// CreateProcess's creation flags.
HANDLE Start(const std::string& program, std::string commandLine, const std::string& folder,
             STARTUPINFOA& startup, DWORD flags = 0);

// Waits up to `milliseconds` for `process` to end and closes it; its exit
// code, or 0xFFFFFFFF when it did not end in time.
DWORD WaitForExit(HANDLE process, DWORD milliseconds);

// Runs `commandLine` with `program` in `folder` on this program's console
// (standard handles on the console, as in a console window, or standard
// output into the file `outputFile` when one is named, standard input from
// `input` when it is not null); its exit code, or 0xFFFFFFFF when it has not
// ended within `milliseconds` (it is left running then).
DWORD RunOnConsole(const std::string& program, const std::string& commandLine,
                   const std::string& folder, const std::string& outputFile = "",
                   HANDLE input = nullptr, DWORD milliseconds = INFINITE);

// An inheritable handle for standard input that never gives a byte nor its
// end: the read end of a pipe whose write end stays open, unwritten, until
// the program ends.
HANDLE InputThatNeverComes();

// Runs `commandLine` through Wine's cmd.exe /C in `folder`, standard output
// going to a file; returns what it wrote.
std::string InterpreterOutput(const std::string& commandLine, const std::string& folder);

// What the console's screen buffer holds.
struct Screen {
  std::vector<std::string> rows;
  std::vector<std::vector<WORD>> attributes;
  COORD cursor;
};

// Fills every cell with `character` in `attribute` and puts the cursor at `cursor`.
void FillScreen(char character, WORD attribute, COORD cursor);
Screen ReadScreen();

// While it lives, the environment variable `name` has `value` (none when
// null), for this program and what it starts; the old value comes back after.
class ScopedVariable {
 public:
  ScopedVariable(const std::string& name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::string saved_;
  bool wasSet_;
};

// While it lives, the tests' registry tool, which lists a value on line 5,
// is found ahead of Wine's; with `refusing`, the one that also refuses every
// add as reg.exe does without administrator rights, which Wine's never lacks.
class ListingToolFirst : public ScopedVariable {
 public:
  explicit ListingToolFirst(bool refusing = false);
};

// Registry values under HKEY_LOCAL_MACHINE\`key`, in the registry view
// `view`: 0 for this program's own, or KEY_WOW64_32KEY or KEY_WOW64_64KEY.
void SetStringValue(const std::string& key, const std::string& name, const std::string& data,
                    REGSAM view = 0);
// The value recorded as Unicode, as a program of the other product would.
void SetUnicodeValue(const std::string& key, const std::string& name, const std::wstring& data);
// The value's type and bytes; false when the key or value is missing.
bool QueryValue(const std::string& key, const std::string& name, DWORD* type, std::string* data);
bool KeyExists(const std::string& key, REGSAM view = 0);
// Removes the key (which holds no subkeys) and its values, if it is there.
void DeleteKey(const std::string& key);

// What Wine's regedit.exe exports (/E) of HKEY_LOCAL_MACHINE\`key`: its
// UTF-16 text without the byte-order mark, empty when it exported nothing.
// In a 64-bit prefix it is the 64-bit regedit.exe, which sees the 64-bit view.
std::wstring RegeditExport(const std::string& key);

// `text` in UTF-8, for failure messages.
std::string Utf8(const std::wstring& text);

}  // namespace wine_test
