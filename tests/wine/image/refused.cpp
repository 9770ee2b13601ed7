// Programs that the image checks must refuse, one fault each, chosen by a
// macro: each links as handover.exe does, with no runtime and its own entry.
#include <windows.h>

#if defined(REFUSED_NEWER_FUNCTION)
// A function of Windows Vista, which Windows 95 lacks.
extern "C" void __stdcall Start() { ExitProcess(static_cast<UINT>(GetTickCount64())); }

#elif defined(REFUSED_WIDE_IMPORT)
// A W function: Windows 95 exports it, but fails every call.
extern "C" void __stdcall Start() { ExitProcess(GetModuleHandleW(nullptr) != nullptr ? 0 : 1); }

#elif defined(REFUSED_TLS_DIRECTORY)
// The linker points the TLS directory entry at this record, named as the
// runtime's own (its fields: data start and end, index, callbacks, fill, flags).
struct TlsDirectory {
  void* start;
  void* end;
  unsigned* index;
  void* callbacks;
  unsigned fill;
  unsigned flags;
};
extern "C" {
unsigned tlsIndex;
extern const TlsDirectory _tls_used = {nullptr, nullptr, &tlsIndex, nullptr, 0, 0};
}
extern "C" void __stdcall Start() { ExitProcess(tlsIndex); }

#elif defined(REFUSED_STATIC_CONSTRUCTOR)
// A global that needs code to initialise it: with no runtime, that code never runs.
DWORD startTicks = GetTickCount();
extern "C" void __stdcall Start() { ExitProcess(startTicks); }

#elif defined(REFUSED_CMOV)
// CMOVcc came with the Pentium Pro.
extern "C" void __stdcall Start() {
  unsigned code = 0;
  __asm__ volatile("cmpl $0, %0\n\tcmovel %0, %0" : "+r"(code));
  ExitProcess(code);
}

#elif defined(REFUSED_X87)
// The floating point of the x87 coprocessor, which no 80386 has of itself.
extern "C" void __stdcall Start() {
  unsigned code = 0;
  __asm__ volatile("fld1\n\tfistpl %0" : "=m"(code));
  ExitProcess(code);
}
#endif
