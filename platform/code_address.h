// Code addresses as offsets from the executable's load address, so that they
// stay the same from run to run and map back to source lines.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kMaxCodeAddresses = 16;

// Fills `offsets` with the offsets of the calls that led to the caller,
// innermost first, walking the frame-pointer chain (so the code must keep its
// frame pointers). The walk ends at the first return address outside the
// executable, or caller frame outside the stack, before it is shown or read.
// Returns how many were stored. `skip` frames above the caller are left out.
std::size_t CaptureCallerOffsets(std::uint32_t* offsets, std::size_t skip);
