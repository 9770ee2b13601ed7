// Running a program again on a pseudo-terminal of its own, for code that needs
// a console (on POSIX: a controlling terminal) where the run has none.
#pragma once

namespace console_test {

// Where the own terminal says its cursor stands when asked (1-based).
constexpr int kTerminalCursorColumn = 6;
constexpr int kTerminalCursorRow = 4;

#ifndef _WIN32
// True in the run that RunOnOwnTerminal started.
bool OnOwnTerminal();

// Runs this program (with `argv`) again as a child whose controlling terminal
// is a new 80 x 25 pseudo-terminal, and returns the child's exit code. The
// child's standard output and error come back here through a pipe, so none of
// its standard streams is a terminal; what it draws is read and dropped, and
// cursor queries are answered.
int RunOnOwnTerminal(char** argv);

// Gives the controlling terminal `columns` x `rows` cells; false if it can't.
bool ResizeTerminal(unsigned short columns, unsigned short rows);
#endif

}  // namespace console_test
