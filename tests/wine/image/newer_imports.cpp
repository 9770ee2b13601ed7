// Linked the ordinary way, with the C runtime (msvcrt.dll), and importing from
// a DLL beyond KERNEL32: what the import check must refuse.
#include <windows.h>

int main() {
  HKEY key = nullptr;
  return static_cast<int>(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key));
}
