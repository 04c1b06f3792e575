// The memory Refs come from: slots are reused by size, never overlap, keep 16-byte alignment,
// and objects of every size come back whole through their base class.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/SmallObjectPool.h"

namespace engine {
namespace {

TEST(SmallObjectPool, SlotsAreAlignedDisjointAndReusedBySize) {
  struct Slot {
    std::size_t bytes;
    unsigned char* p;
  };
  std::vector<Slot> slots;
  for (std::size_t bytes : {1u, 8u, 16u, 17u, 100u, 160u, 288u, 500u, 512u, 513u, 4096u}) {
    for (int i = 0; i < 300; ++i) {
      auto* p = static_cast<unsigned char*>(pool::allocate(bytes));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << bytes;
      std::memset(p, int(slots.size() % 251), bytes);
      slots.push_back({bytes, p});
    }
  }
  // Every slot still holds its own bytes: no two overlap.
  for (std::size_t i = 0; i < slots.size(); ++i)
    for (std::size_t b = 0; b < slots[i].bytes; ++b) ASSERT_EQ(slots[i].p[b], i % 251) << i;

  for (const Slot& s : slots) pool::deallocate(s.p, s.bytes);

  // A freed slot is the next one given for a size of its class, not for another class.
  void* freed = pool::allocate(8);
  pool::deallocate(freed, 8);
  void* other = pool::allocate(100);
  void* again = pool::allocate(12);
  if (pool::enabled()) {
    EXPECT_NE(other, freed);
    EXPECT_EQ(again, freed);
  }
  pool::deallocate(other, 100);
  pool::deallocate(again, 12);
}

// Objects of different sizes, destroyed through their base.
struct Small : Ref {
  bool init() { return true; }
  char bytes[8];
};
struct Large : Ref {
  bool init() { return true; }
  ~Large() override { ++destroyed; }
  static int destroyed;
  char bytes[2000];
};
int Large::destroyed = 0;

TEST(SmallObjectPool, RefsOfEverySizeComeBackWholeThroughTheirBase) {
  std::set<Ref*> seen;
  for (int round = 0; round < 3; ++round) {
    std::vector<Ref*> made;
    for (int i = 0; i < 1000; ++i) {
      Ref* r = i % 10 == 0 ? static_cast<Ref*>(createAutoreleased<Large>()) : createAutoreleased<Small>();
      r->retain();
      made.push_back(r);
    }
    AutoreleasePool::current().drain();
    for (Ref* r : made) r->release();
    for (Ref* r : made) seen.insert(r);
  }
  EXPECT_EQ(Large::destroyed, 300);
  if (pool::enabled()) {
    EXPECT_LT(seen.size(), 1500u) << "freed slots are used again";
  }
}

TEST(SmallObjectPool, ObjectsMayBeFreedOnAnotherThread) {
  std::vector<void*> made;
  std::thread maker([&] {
    for (int i = 0; i < 2000; ++i) made.push_back(pool::allocate(48));
  });
  maker.join();
  for (void* p : made) pool::deallocate(p, 48);
  std::thread other([] {
    std::vector<void*> mine;
    for (int i = 0; i < 2000; ++i) mine.push_back(pool::allocate(48));
    for (void* p : mine) pool::deallocate(p, 48);
  });
  other.join();
}

}  // namespace
}  // namespace engine
