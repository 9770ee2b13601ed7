// The counter behind the POSIX layer's test hooks that make the Nth call of a
// platform function fail on purpose.
#pragma once

namespace posix_layer {

class NthCallFault {
 public:
  // Counts one call; true when it is the one that is to fail.
  bool CountCall() { return ++callsSoFar == failingCall; }

  // The `nth` call from now on (1 = the next) is to fail; 0 turns it off.
  void FailAt(unsigned long nth) { failingCall = nth == 0 ? 0 : callsSoFar + nth; }

 private:
  unsigned long callsSoFar = 0;
  unsigned long failingCall = 0;  // 0: none
};

}  // namespace posix_layer
