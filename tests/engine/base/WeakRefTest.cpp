/*
 * Checks that weak handles turn null when their target dies and never keep it alive. The targets
 * cover the awkward layouts: a tracked base at a shifted address, an object that is also reference
 * counted, and one that drops its handles early in its destructor. Each test binds handles, then
 * destroys, copies or invalidates the target and looks at what the handles return. A handle that
 * lost its target is expired, while one that was emptied or never bound is only null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"

using namespace engine;

namespace {

class Listener : public WeakTarget {
 public:
  virtual ~Listener() = default;
  virtual int heard() const { return 0; }
};

// The tracked interface sits second in the object, so its address differs from the object's.
class Speaker {
 public:
  virtual ~Speaker() = default;
  std::string words = "padding so that the next base starts further on";
};

class Both : public Speaker, public Listener {
 public:
  int heard() const override { return 7; }
};

// A scene-graph object that is also a weak target, as delegates of long-lived nodes are.
class Counted : public Ref, public WeakTarget {
 public:
  static Counted* create() { return createAutoreleased<Counted>(); }
  bool init() { return true; }
};

// Clears its handles before its own members are torn down.
class EarlyLeaver : public WeakTarget {
 public:
  explicit EarlyLeaver(WeakPtr<EarlyLeaver>* watched) : watched_(watched) {}
  ~EarlyLeaver() override {
    // Invalidation has to come before the read: the point is that a handle already gives null
    // while the destructor body is still running.
    invalidateWeakReferences();
    seenInDestructor = watched_->get();
  }
  // Static, so that the recorded value can be read after the object is gone.
  static inline const EarlyLeaver* seenInDestructor = nullptr;

 private:
  // Not owned. The handle must outlive this object, because the destructor reads it; the test
  // declares the handle first for that reason.
  WeakPtr<EarlyLeaver>* watched_;
};

TEST(WeakPtr, EveryHandleTurnsNullWhenTheTargetIsDestroyed) {
  auto both = std::make_unique<Both>();
  WeakPtr<Listener> first(both.get());
  WeakPtr<Listener> second = first;
  WeakPtr<Both> derived(both.get());
  // Converting from Both to its second base shifts the address, so the handle must yield the
  // adjusted pointer, as asListener does.
  WeakPtr<Listener> converted = derived;
  Listener* asListener = both.get();
  EXPECT_EQ(first.get(), asListener);
  EXPECT_EQ(converted.get(), asListener);
  EXPECT_EQ(first->heard(), 7);
  // The four are first, second, derived and converted; the raw pointer asListener does not count.
  EXPECT_EQ(both->weakReferenceCount(), 4);
  EXPECT_FALSE(first.expired());

  both.reset();
  // Compared as booleans: printing the stale address is what the compiler warns about.
  for (const WeakPtr<Listener>* h : {&first, &second, &converted}) {
    EXPECT_TRUE(h->get() == nullptr);
    EXPECT_FALSE(*h);
    EXPECT_TRUE(h->expired());
  }
  EXPECT_TRUE(derived.get() == nullptr);
}

TEST(WeakPtr, EmptyAndResetHandlesAreNullButNotExpired) {
  WeakPtr<Listener> none;
  WeakPtr<Listener> fromNull(nullptr);
  Both both;
  WeakPtr<Listener> reset(&both);
  reset.reset();
  WeakPtr<Listener> reassigned(&both);
  reassigned = nullptr;
  for (const WeakPtr<Listener>* h : {&none, &fromNull, &reset, &reassigned}) {
    EXPECT_EQ(h->get(), nullptr);
    EXPECT_FALSE(h->expired());
  }
  // The target is still alive here, so zero means that reset() and assigning null both gave up
  // their hold on it.
  EXPECT_EQ(both.weakReferenceCount(), 0);
}

TEST(WeakPtr, AHandleMovedToAnotherTargetFollowsOnlyThatOne) {
  auto a = std::make_unique<Both>();
  auto b = std::make_unique<Both>();
  WeakPtr<Listener> h(a.get());
  h = b.get();
  // The handle has already left this target, so its death must not empty it.
  a.reset();
  EXPECT_EQ(h.get(), static_cast<Listener*>(b.get()));
  b.reset();
  EXPECT_EQ(h.get(), nullptr);
}

TEST(WeakPtr, ACopiedTargetIsANewObjectForHandles) {
  auto original = std::make_unique<Both>();
  WeakPtr<Listener> toOriginal(original.get());
  // The copy takes over the Speaker text but not the handles bound to the original, so it starts
  // without any.
  Both copy(*original);
  WeakPtr<Listener> toCopy(&copy);
  copy = *original;  // assignment keeps each side's handles where they are
  original.reset();
  EXPECT_EQ(toOriginal.get(), nullptr);
  EXPECT_EQ(toCopy.get(), static_cast<Listener*>(&copy));
}

TEST(WeakPtr, InvalidatingEarlyEmptiesOldHandlesAndLaterOnesTrackAgain) {
  WeakPtr<EarlyLeaver> watched;
  auto leaver = std::make_unique<EarlyLeaver>(&watched);
  watched = leaver.get();
  WeakPtr<EarlyLeaver> old = watched;
  // The object stays alive here, so this separates invalidation from destruction.
  leaver->invalidateWeakReferences();
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(watched.get(), nullptr);
  EXPECT_EQ(leaver->weakReferenceCount(), 0);

  watched = leaver.get();
  EXPECT_EQ(watched.get(), leaver.get());
  // Set to a non-null value first, so the null found below can only have been written by the
  // destructor.
  EarlyLeaver::seenInDestructor = leaver.get();
  leaver.reset();
  EXPECT_EQ(EarlyLeaver::seenInDestructor, nullptr) << "the destructor body still reached itself";
  EXPECT_EQ(watched.get(), nullptr);
}

TEST(WeakPtr, TracksAReferenceCountedObjectThroughTheAutoreleasePool) {
  AutoreleasePool::current().drain();
  WeakPtr<Counted> h(Counted::create());
  EXPECT_NE(h.get(), nullptr);
  // The pool and this pointer now hold one reference each; the drain takes the pool's away and the
  // object lives on this one until it is cleared.
  RefPtr<Counted> kept = h.get();
  AutoreleasePool::current().drain();
  EXPECT_NE(h.get(), nullptr) << "still retained";
  kept = nullptr;
  EXPECT_EQ(h.get(), nullptr);
}

}  // namespace
