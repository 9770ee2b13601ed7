// The interpreter's own commands on files of the current folder and on its output.
// Each returns the exit code and reports its own failure.
#pragma once

#include <string>

// True for a file with Windows' read-only attribute, which here is a file
// without its owner's write permission: cmd.exe neither deletes nor writes
// one ("Access is denied."), whoever runs it.
bool IsReadOnly(const std::string& name);

// True for a file with Windows' hidden attribute, or with the hidden or the
// system one, kept in user.DOSATTRIB as Wine keeps them.
bool IsHidden(const std::string& name);
bool IsHiddenOrSystem(const std::string& name);

// `name` in the current folder as cmd.exe names it, in Wine's form: "Z:" and
// the path with backslashes.
std::string WindowsPath(const std::string& name);

// Writes `text` and CR LF on standard output.
int RunEcho(const std::string& text);

// Renames `from` to `to`; never replaces an existing `to`.
int RunRename(const std::string& from, const std::string& to);

// Deletes the file `name`; refuses a read-only one, and skips a hidden one
// ("Could Not Find"), as del without /A does. Of a folder it deletes the
// files in it once the user answers Yes, as cmd.exe does.
int RunDelete(const std::string& name);

// Copies the file `source` to `target` through a temporary file in the same
// folder, so `target` appears whole or not at all; of a folder it appends the
// files in it into `target`, as cmd.exe does. An existing `target` is
// replaced only when the answer to the overwrite question on standard input is
// Yes or All, and never when it is read-only.
int RunCopy(const std::string& source, const std::string& target);
