#include "code_address.h"

#ifdef _WIN32
#include "win32.h"
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

// What a function compiled with frame pointers keeps at its frame pointer:
// the caller's frame pointer, then the address it returns to.
struct Frame {
  const Frame* caller;
  std::uintptr_t returnAddress;
};

// The load address of the executable that holds `code`, or 0 when `code` lies
// outside it. On Windows the executable is GetModuleHandleA(NULL), and its
// extent is the image size its PE header gives.
std::uintptr_t ModuleBase(std::uintptr_t code) {
#ifdef _WIN32
  const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
  if (image == nullptr) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  auto base = reinterpret_cast<std::uintptr_t>(image);
  return code >= base && code - base < nt->OptionalHeader.SizeOfImage ? base : 0;
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(code), &info) == 0) return 0;
  return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#endif
}

// One past the highest address of the calling thread's stack, or 0 when unknown.
std::uintptr_t StackEnd() {
#ifdef _WIN32
  // The thread's information block, at fs:0 on both families, keeps the
  // stack's base (its highest address) at offset 4.
  std::uintptr_t base = 0;
  __asm__("movl %%fs:4, %0" : "=r"(base));
  return base;
#else
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* lowest = nullptr;
  std::size_t size = 0;
  int failed = pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);
  return failed != 0 ? 0 : reinterpret_cast<std::uintptr_t>(lowest) + size;
#endif
}

// True when `caller` can be the frame of the function that called the one
// whose frame is `callee`: further up the same stack, aligned, wholly inside it.
bool IsCallerFrame(const Frame* caller, const Frame* callee, std::uintptr_t stackEnd) {
  auto address = reinterpret_cast<std::uintptr_t>(caller);
  return address > reinterpret_cast<std::uintptr_t>(callee) && address % alignof(Frame) == 0 &&
         address <= stackEnd - sizeof(Frame);
}

}  // namespace

__attribute__((noinline)) std::size_t CaptureCallerOffsets(std::uint32_t* offsets,
                                                           std::size_t skip) {
  std::uintptr_t base = ModuleBase(reinterpret_cast<std::uintptr_t>(&CaptureCallerOffsets));
  std::uintptr_t stackEnd = StackEnd();
  if (base == 0 || stackEnd == 0) return 0;
  // The first return address leads into this function's caller, also left out.
  ++skip;
  std::size_t count = 0;
  const auto* frame = static_cast<const Frame*>(__builtin_frame_address(0));
  while (count < kMaxCodeAddresses) {
    // A return address points past the call: step back into the calling instruction.
    std::uintptr_t call = frame->returnAddress - 1;
    if (ModuleBase(call) != base) break;
    if (skip > 0) {
      --skip;
    } else {
      offsets[count++] = static_cast<std::uint32_t>(call - base);
    }
    if (!IsCallerFrame(frame->caller, frame, stackEnd)) break;
    frame = frame->caller;
  }
  return count;
}
