#include "code_address.h"

#include <unwind.h>

#ifdef _WIN32
#include "win32.h"
#else
#include <dlfcn.h>
#endif

namespace {

struct Walk {
  std::uint32_t* offsets;
  std::size_t skip;
  std::size_t count;
  std::uintptr_t base;
};

// The load address of the executable that holds `code`, or 0 when `code` lies
// outside it. On Windows the executable is GetModuleHandleA(NULL), and its
// extent is the image size its PE header gives.
std::uintptr_t ModuleBase(const void* code) {
#ifdef _WIN32
  const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
  if (image == nullptr) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  auto base = reinterpret_cast<std::uintptr_t>(image);
  auto address = reinterpret_cast<std::uintptr_t>(code);
  return address >= base && address - base < nt->OptionalHeader.SizeOfImage ? base : 0;
#else
  Dl_info info{};
  if (dladdr(code, &info) == 0) return 0;
  return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#endif
}

_Unwind_Reason_Code Visit(_Unwind_Context* context, void* argument) {
  Walk* walk = static_cast<Walk*>(argument);
  int beforeInstruction = 0;
  std::uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
  if (ip == 0) return _URC_END_OF_STACK;
  // A return address points past the call: step back into the calling instruction.
  if (beforeInstruction == 0) --ip;
  if (walk->skip > 0) {
    --walk->skip;
    return _URC_NO_REASON;
  }
  if (ModuleBase(reinterpret_cast<const void*>(ip)) != walk->base) return _URC_END_OF_STACK;
  walk->offsets[walk->count++] = static_cast<std::uint32_t>(ip - walk->base);
  return walk->count == kMaxCodeAddresses ? _URC_END_OF_STACK : _URC_NO_REASON;
}

}  // namespace

__attribute__((noinline)) std::size_t CaptureCallerOffsets(std::uint32_t* offsets,
                                                           std::size_t skip) {
  // Frame 0 is this function and frame 1 its caller: both are left out.
  Walk walk{offsets, skip + 2, 0,
            ModuleBase(reinterpret_cast<const void*>(&CaptureCallerOffsets))};
  if (walk.base == 0) return 0;
  _Unwind_Backtrace(Visit, &walk);
  return walk.count;
}
