/*
 * Serves small allocations from per-thread free lists and larger ones from the global operator
 * new. allocate() reuses a freed slot of the matching size class or else cuts one from the
 * thread's current block. deallocate() finds the class from the byte count alone, so both calls
 * must get the same size. The mutex guards just the shared list of blocks. With LUMARET_POOL at 0,
 * both calls go straight to the global operators.
 */
#include "engine/base/SmallObjectPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMARET_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define LUMARET_POOL 0
#endif
#endif
#ifndef LUMARET_POOL
#define LUMARET_POOL 1
#endif

namespace engine::pool {

#if LUMARET_POOL
namespace {

constexpr std::size_t kStep = 16;  // also the alignment every object gets
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreeSlot {
  FreeSlot* next;
};

// Plain data, so each thread's lists need no constructor or destructor.
struct ThreadLists {
  FreeSlot* free[kClasses];
  char* cursor;
  char* end;
};
thread_local ThreadLists lists{};

// Every block stays reachable from here, so leak checkers see the memory as in use.
std::mutex& blocksMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}
std::vector<void*>& blocks() {
  static std::vector<void*>* b = new std::vector<void*>();
  return *b;
}

void newBlock() {
  void* block = ::operator new(kBlockBytes);
  {
    std::lock_guard<std::mutex> lock(blocksMutex());
    blocks().push_back(block);
  }
  lists.cursor = static_cast<char*>(block);
  lists.end = lists.cursor + kBlockBytes;
}

// 1 to 16 bytes give class 0, 17 gives 1 and 512 gives 31, the last list. Zero is handled apart
// because bytes - 1 would wrap around.
std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = classOf(bytes);
  if (FreeSlot* slot = lists.free[c]) {
    lists.free[c] = slot->next;
    return slot;
  }
  const std::size_t size = (c + 1) * kStep;
  // A new thread has two null pointers here, so the difference is 0 and its first request takes a
  // block.
  if (std::size_t(lists.end - lists.cursor) < size) newBlock();
  void* p = lists.cursor;
  lists.cursor += size;
  return p;
}

void deallocate(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes > kLargest) {
    ::operator delete(p);
    return;
  }
  const std::size_t c = classOf(bytes);
  auto* slot = static_cast<FreeSlot*>(p);
  slot->next = lists.free[c];
  lists.free[c] = slot;
}

bool enabled() { return true; }

#else

void* allocate(std::size_t bytes) { return ::operator new(bytes); }
void deallocate(void* p, std::size_t) noexcept { ::operator delete(p); }
bool enabled() { return false; }

#endif

}  // namespace engine::pool
