// The tool's one unattended pass, from start-up to its exit code.
#pragma once

// Runs the stages in order and ends the tool; never returns.
[[noreturn]] void RunPass();
