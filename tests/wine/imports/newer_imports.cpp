// Imports what the import check must refuse: an msvcrt function that came
// after the runtime of Windows 98, and a DLL beyond KERNEL32 and msvcrt.
#include <windows.h>

#include <ctime>

int main() {
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
  return static_cast<int>(_time64(nullptr) & 1) + static_cast<int>(opened);
}
