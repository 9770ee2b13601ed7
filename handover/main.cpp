// handover: registers the Windows 95 edition's folder and prepares its launcher.
// Command-line arguments are ignored.
#include "pass.h"

int main() { RunPass(); }
