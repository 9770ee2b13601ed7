// handover: registers the Windows 95 edition's folder and prepares its launcher.
// Command-line arguments are ignored.
#include "pass.h"

#ifdef _WIN32
// handover.exe links no C runtime: the loader calls this entry point directly,
// and every end goes through ExitProcess.
extern "C" void __stdcall Start() { RunPass(); }
#else
int main() { RunPass(); }
#endif
