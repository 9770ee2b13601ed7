// Code addresses as offsets from the executable's load address, so that they
// stay the same from run to run and map back to source lines.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kMaxCodeAddresses = 16;

// Fills `offsets` with the offsets of the return addresses of the caller's
// callers, innermost first, stopping at the first frame outside the executable.
// Returns how many were stored. `skip` frames above the caller are left out.
std::size_t CaptureCallerOffsets(std::uint32_t* offsets, std::size_t skip);
