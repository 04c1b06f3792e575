#pragma once
// Memory for Ref objects. Scene graphs make and drop thousands of small objects a frame (a
// screen's nodes, their layout records, actions); the general allocator hands the freed memory
// back to the system and faults it in again at the next screen. Here each thread keeps free
// lists by size (16-byte steps up to 512 bytes), filled from 64 KB blocks that are kept for the
// life of the process. Larger objects go to the general allocator.
//
// Under the address sanitizer the pool steps aside, so that every object is checked on its own.

#include <cstddef>

namespace engine::pool {

void* allocate(std::size_t bytes);
// `bytes` must be what allocate() was given for `p`.
void deallocate(void* p, std::size_t bytes) noexcept;
// True when objects come from the pool (false under the address sanitizer).
bool enabled();

}  // namespace engine::pool
