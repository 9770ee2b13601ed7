// The interpreter's own commands on files of the current folder and on its output.
// Each returns the exit code and reports its own failure.
#pragma once

#include <string>

// Writes `text` and CR LF on standard output.
int RunEcho(const std::string& text);

// Renames `from` to `to`; never replaces an existing `to`.
int RunRename(const std::string& from, const std::string& to);

// Deletes the file `name`.
int RunDelete(const std::string& name);

// Copies the file `source` to a new file `target` through a temporary file in the
// same folder, so `target` appears whole or not at all; an existing `target` is kept.
int RunCopy(const std::string& source, const std::string& target);
