// The tool's one unattended pass, from start-up to its exit code.
#pragma once

// Runs the stages in order, one pass at a time in the current folder, and
// ends the tool; never returns.
[[noreturn]] void RunPass();
