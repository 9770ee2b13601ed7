// The stand-in interpreter's one-line failure messages on standard error.
#pragma once

#include <string>

// Writes "cmd: " and `message` as one line on standard error; returns exit code 1.
int Fail(const std::string& message);

// Like Fail, with ": " and the text of the current errno after `message`.
int FailWithErrno(const std::string& message);
