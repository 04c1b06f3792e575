// The keyboard's behaviour: typing digits and French letters into slots, its reports and their
// order, switching key sets, sliding in and out, touches it claims or lets through, and a
// delegate that goes away.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "exercise/KeyboardFixture.h"

using namespace engine;
using keyboardtest::KeyboardTest;
using keyboardtest::RecordingDelegate;
using Events = std::vector<std::string>;

namespace {

// Types through one keyboard several times and checks the reports in three stages: on the last
// key, during the slide and after it. "finishes" needs every slot filled, while "ended" comes
// either way once the cursor has passed the last slot.
TEST_F(KeyboardTest, TypingReportsEachSlotThenFinishesAndHides) {
  const struct {
    int length, startCursor;
    // Digits to tap in order. In the reports, the number after "typed" is the slot just filled,
    // and the slots follow joined by bars, so "4||" means three slots with the first one filled.
    const char* keys;
    Events reports;  // up to the report at the start of the hide
  } cases[] = {
      {3, 0, "427", {"typed 0 4||", "typed 1 4|2|", "typed 2 4|2|7", "finishes 4|2|7", "ended"}},
      {1, 0, "9", {"typed 0 9", "finishes 9", "ended"}},
      // The cursor passes the last slot with slot 0 still empty: it hides without finishing.
      {2, 1, "5", {"typed 1 |5", "ended"}},
  };
  startScene();
  addKeyboard(true, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    keyboard->setLength(c.length);
    // The reports made by showing are gone from the list after this, so the expected events begin
    // with the first key.
    showAndSettle(c.startCursor);
    EXPECT_TRUE(keyboard->isFreshlyShown());
    catcher->began = 0;

    tapKeys(c.keys);
    EXPECT_EQ(delegate.events, c.reports);
    EXPECT_EQ(catcher->began, 0) << "key presses are swallowed";
    EXPECT_FALSE(keyboard->isKeyboardVisible());
    EXPECT_FALSE(keyboard->isFreshlyShown());
    // The cursor stays one past the last slot, equal to the length, after the keyboard has hidden
    // itself.
    EXPECT_EQ(keyboard->getCursor(), c.length);
    // The delegate is handed the keyboard's own list, not a copy, so its contents change as
    // further slots are typed or cleared.
    for (const auto* list : delegate.lists) EXPECT_EQ(list, &keyboard->getTyped());

    // The second keyboardEnded comes when the 0.5 s slide has ended, not before.
    advance(0.4f);
    EXPECT_EQ(delegate.events.size(), c.reports.size());
    // At 0.4 s of the 0.5 s slide the layer has to be strictly between its two ends, which shows
    // that it moves rather than jumps.
    EXPECT_LT(keyboard->getPosition().y, 0);
    EXPECT_GT(keyboard->getPosition().y, -384);
    advance(0.2f);
    Events whole = c.reports;
    whole.push_back("ended");
    EXPECT_EQ(delegate.events, whole);
    // Wholly below the screen: the panel (384) and the black edge above it (4).
    EXPECT_EQ(keyboard->getPosition(), Vec2(0, -388));
    // Another second brings no third "ended".
    advance(1);
    EXPECT_EQ(delegate.events.size(), whole.size());
    delegate.lists.clear();
  }
}

// The slot reported is the cursor minus one, so showing at slot 0 reports -1. A delegate has to
// accept that index before using it on the list.
TEST_F(KeyboardTest, ShowReportsInitiatesThenTheSlotBeforeTheCursor) {
  startScene();
  addKeyboard(true, 3);
  keyboard->showKeyboard(0);
  EXPECT_EQ(delegate.events, (Events{"initiates", "typed -1 ||"}));
  EXPECT_TRUE(keyboard->isKeyboardVisible());
  advance(0.25f);
  EXPECT_EQ(keyboard->getPosition(), Vec2(0, 0));

  delegate.events.clear();
  // Showing a keyboard that is already up reports again and moves the cursor, here past two slots
  // that are still empty.
  keyboard->showKeyboard(2);
  EXPECT_EQ(delegate.events, (Events{"initiates", "typed 1 ||"}));
  EXPECT_EQ(keyboard->getCursor(), 2);
}

// A hide reports "ended" at once and again when its slide ends. Showing 0.2 s into the 0.5 s slide
// cancels the second report, which would otherwise tell the delegate that a visible keyboard has
// gone.
TEST_F(KeyboardTest, ShowingDuringAHideDropsTheLateEndedReport) {
  startScene();
  addKeyboard(true, 2);
  showAndSettle();
  keyboard->hideKeyboard();
  advance(0.2f);
  keyboard->showKeyboard(0);
  advance(1);
  EXPECT_EQ(delegate.events, (Events{"ended", "initiates", "typed -1 |"}));
  EXPECT_EQ(keyboard->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(keyboard->isKeyboardVisible());
}

// Unlike typing the last slot, callTyped() reports "finishes" with slots still empty, so a
// delegate cannot take that report as proof of a full answer. The usual two "ended" reports of a
// hide follow.
TEST_F(KeyboardTest, CallTypedHandsOverWhateverIsTypedThenHides) {
  startScene();
  addKeyboard(true, 3);
  showAndSettle();
  tapKeys("4");
  delegate.events.clear();
  keyboard->callTyped();
  EXPECT_EQ(delegate.events, (Events{"finishes 4||", "ended"}));
  advance(0.6f);
  EXPECT_EQ(delegate.events, (Events{"finishes 4||", "ended", "ended"}));
}

// The cursor steps back onto the slot it empties, and the report names the slot before it. After
// "42" the cursor goes from 2 to 1, slot 1 is emptied and slot 0 is reported.
TEST_F(KeyboardTest, ClearLastTypedEmptiesTheLastFilledSlot) {
  const struct {
    const char* keys;
    int cursorAfter;
    Events reports;
    const char* typedAfter;
  } cases[] = {
      {"42", 1, {"typed 0 4||"}, "4||"},
      {"427", 2, {"typed 1 4|2|"}, "4|2|"},  // from full, after the keyboard hid itself
      {"", 0, {}, "||"},                     // nothing typed: nothing happens
  };
  startScene();
  addKeyboard(true, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    keyboard->setLength(3);
    showAndSettle(0);
    tapKeys(c.keys);
    // Lets the slide of the full case finish, so that its late "ended" arrives before the events
    // are cleared and not among those compared.
    advance(1);
    delegate.events.clear();
    keyboard->clearLastTyped();
    EXPECT_EQ(delegate.events, c.reports);
    EXPECT_EQ(keyboard->getCursor(), c.cursorAfter);
    EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), c.typedAfter);
  }

  // clearTyped empties every slot without a report and leaves the cursor.
  keyboard->setLength(3);
  showAndSettle(0);
  tapKeys("12");
  delegate.events.clear();
  // The cursor is still 2 afterwards, so the two slots before it are empty without being next in
  // line for a key.
  keyboard->clearTyped();
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "||");
  EXPECT_EQ(keyboard->getCursor(), 2);
  EXPECT_TRUE(delegate.events.empty());
}

// A key is typed on release, not on press. The keyboard claims the touch when it begins on a key,
// so it still hears the release elsewhere and can let the key go.
TEST_F(KeyboardTest, APressReleasedOffEveryKeyTypesNothing) {
  startScene();
  addKeyboard(true, 2);
  showAndSettle();
  const Vec2 four = keyCentre("4");
  director().dispatchTouch(TouchPhase::Began, four);
  auto* key = keyboard->activeKey(104);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->isPressed());
  // The point (2, 2) is below and to the left of every digit key, so the release finds none to
  // type.
  director().dispatchTouch(TouchPhase::Ended, Vec2(2, 2));
  EXPECT_FALSE(key->isPressed());
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_EQ(keyboard->getCursor(), 0);
  EXPECT_TRUE(keyboard->isKeyboardVisible());

  // A cancelled press releases the key and types nothing either.
  director().dispatchTouch(TouchPhase::Began, four);
  EXPECT_TRUE(key->isPressed());
  director().dispatchTouch(TouchPhase::Cancelled, four);
  EXPECT_FALSE(key->isPressed());
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "|");
}

// The catcher below counts the touches that get past the keyboard, so each step adds one to its
// count.
TEST_F(KeyboardTest, TouchesItDoesNotClaimReachTheNodesBelow) {
  startScene();
  addKeyboard(true, 2);
  EXPECT_TRUE(director().touchDispatcher().isRegistered(keyboard.get()));

  // Hidden (just starting to slide down): even a tap on a key is let through.
  showAndSettle();
  // No time is advanced before the tap, so the key is still in its place on screen; being hidden
  // is what lets the touch through.
  keyboard->hideKeyboard();
  tap(keyCentre("1"));
  EXPECT_EQ(catcher->began, 1);
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "|");

  // Shown: on the panel between keys nothing happens; above the keys' height it hides.
  showAndSettle();
  // The digit panel is 256 high and its upper keys end at 225, so y = 240 is on the panel but off
  // the keys, while y = 300 further down is above the panel.
  tap(Vec2(512, 240));
  EXPECT_EQ(catcher->began, 2);
  EXPECT_TRUE(keyboard->isKeyboardVisible());
  tap(Vec2(512, 300));
  EXPECT_EQ(catcher->began, 3);
  EXPECT_FALSE(keyboard->isKeyboardVisible());
  EXPECT_EQ(delegate.events, (Events{"ended"}));

  // With every slot passed, keys are not claimed.
  keyboard->showKeyboard(2);
  advance(0.3f);
  tap(keyCentre("1"));
  EXPECT_EQ(catcher->began, 4);
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "|");

  keyboard->removeFromParent();
  EXPECT_FALSE(director().touchDispatcher().isRegistered(keyboard.get()));
}

// An accented letter takes several bytes in UTF-8 but has to fill one slot, so "éléphant" needs
// eight slots. The words cover accents, the apostrophe and the dash.
TEST_F(KeyboardTest, LetterKeysTypeOneSlotPerCharacterAsTheDigitsDo) {
  const struct {
    const char* word;
    std::vector<std::string> slots;
  } cases[] = {
      {"éléphant", {"é", "l", "é", "p", "h", "a", "n", "t"}},
      {"aujourd'hui", {"a", "u", "j", "o", "u", "r", "d", "'", "h", "u", "i"}},
      {"grand-mère", {"g", "r", "a", "n", "d", "-", "m", "è", "r", "e"}},
      {"çàêëîïôûùâ", {"ç", "à", "ê", "ë", "î", "ï", "ô", "û", "ù", "â"}},
  };
  startScene();
  addKeyboard(false, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    keyboard->setLength(int(c.slots.size()));
    showAndSettle(0);
    catcher->began = 0;
    tapKeys(c.word);

    Events reports;
    std::vector<std::string> filled(c.slots.size());
    // Builds the expected reports by filling the slots one at a time: for "éléphant" the first is
    // "é" followed by seven bars, and each later one adds a letter.
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      filled[i] = c.slots[i];
      reports.push_back("typed " + std::to_string(i) + " " + keyboardtest::joined(filled));
    }
    reports.push_back("finishes " + keyboardtest::joined(c.slots));
    reports.push_back("ended");
    EXPECT_EQ(delegate.events, reports);
    EXPECT_EQ(keyboard->getTyped(), c.slots);
    EXPECT_EQ(catcher->began, 0) << "key presses are swallowed";
    EXPECT_FALSE(keyboard->isKeyboardVisible());
    advance(1);
    delegate.events.clear();
  }
}

TEST_F(KeyboardTest, LetterPanelLetsTouchesBetweenKeysThroughAndHidesOnATapAbove) {
  startScene();
  addKeyboard(false, 2);
  showAndSettle();
  EXPECT_FLOAT_EQ(keyboard->actualHeight(), 384);
  // Between the top row's lower edge and the second row's upper edge, under "e".
  PreschoolKey* upper = keyboard->activeKey(102);
  // The rows hold ten keys, so tag 112 stands right below tag 102, and the gap between the two can
  // be worked out from their boxes.
  PreschoolKey* lower = keyboard->activeKey(112);
  ASSERT_TRUE(upper && lower);
  ASSERT_EQ(lower->getName(), "e");
  const float between = (upper->boundingBox().minY() + lower->boundingBox().maxY()) / 2;
  // Without a real gap between the rows the midpoint would fall on a key, and the tap would type
  // instead of testing the panel.
  ASSERT_LT(lower->boundingBox().maxY(), upper->boundingBox().minY());
  tap(Vec2(lower->getPosition().x, between));
  EXPECT_EQ(catcher->began, 1) << "a touch on the panel off every key is not claimed";
  EXPECT_TRUE(keyboard->isKeyboardVisible());
  EXPECT_TRUE(delegate.events.empty());

  // 500 is above the letter set's 384, so the tap hides the keyboard and still reaches the
  // catcher.
  tap(Vec2(512, 500));
  EXPECT_EQ(catcher->began, 2);
  EXPECT_FALSE(keyboard->isKeyboardVisible());
  EXPECT_EQ(delegate.events, (Events{"ended"}));
}

// Compares the keys by pointer, so a switch that rebuilt a set would fail even if the new keys
// looked the same.
TEST_F(KeyboardTest, SwitchingSetsKeepsEachSetsKeysAndTypesOnlyTheActiveOnes) {
  startScene();
  addKeyboard(false, 4);
  auto keysOf = [](Node* set) {
    std::vector<Node*> out;
    for (int tag = PreschoolKeyboard::kFirstKeyTag; Node* key = set->getChildByTag(tag); ++tag) out.push_back(key);
    return out;
  };
  const std::vector<Node*> letters = keysOf(keyboard->getLetterKeys());
  const std::vector<Node*> digits = keysOf(keyboard->getNumericKeys());
  ASSERT_EQ(letters.size(), 40u);
  ASSERT_EQ(digits.size(), 10u);

  for (bool numeric : {true, false, true, false}) {
    SCOPED_TRACE(numeric ? "digits" : "letters");
    keyboard->setType(numeric);
    EXPECT_EQ(keysOf(keyboard->getLetterKeys()), letters);
    EXPECT_EQ(keysOf(keyboard->getNumericKeys()), digits);
    EXPECT_EQ(keyboard->activeKey(100)->getName(), numeric ? "0" : "é");
    // Tag 110 exists in the letter set alone, so it tells which set activeKey() looks in.
    EXPECT_EQ(keyboard->activeKey(110) != nullptr, !numeric);
  }

  // Typing goes to the set shown, and what was typed stays through a switch.
  keyboard->setType(false);
  showAndSettle();
  // Two of the four slots are filled before the first switch. The slots and the cursor belong to
  // the keyboard, not to a key set, so the digit goes into the third and the last letter into the
  // fourth, which hides it.
  tapKeys("ça");
  keyboard->setType(true);
  tapKeys("7");
  keyboard->setType(false);
  tapKeys("é");
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "ç|a|7|é");
  EXPECT_EQ(delegate.events.back(), "ended");
}

// Below the window nothing of it shows, so none of its keys is drawn; on the way up or down
// it draws.
TEST_F(KeyboardTest, ItDrawsOnlyWhileSomeOfItIsInTheWindow) {
  startScene();
  addKeyboard(false, 2);
  // Counts the draw calls of the keyboard and its children in one pass, with a fresh recorder each
  // time.
  auto calls = [&] {
    RecordingRenderer recorder;
    keyboard->visit(recorder, AffineTransform::identity());
    return recorder.calls().size();
  };
  EXPECT_EQ(calls(), 0u) << "created below the screen";
  keyboard->showKeyboard(0);
  // Early enough for the slide up to be still running, which the next assertion makes sure of.
  advance(0.18f);
  ASSERT_LT(keyboard->getPosition().y, 0);
  EXPECT_GT(calls(), 40u) << "sliding up: the panel and the letter keys";
  advance(0.2f);
  EXPECT_GT(calls(), 40u);
  keyboard->hideKeyboard();
  advance(0.25f);
  EXPECT_GT(calls(), 0u) << "sliding down, the upper rows still show";
  advance(0.5f);
  EXPECT_EQ(calls(), 0u) << "wholly below the window";
  // Lifted, its black edge reaches higher: it still draws as long as that shows.
  keyboard->moveUp(20);
  // The layer is 384 high, so at -394 its top is 10 below the window. The lift of 20 brings the
  // panel's top to 10 above the lower edge, so a check on the layer's box alone would wrongly skip
  // drawing.
  keyboard->setPosition(Vec2(0, -keyboard->getContentSize().height - 10));
  EXPECT_GT(calls(), 0u);
}

// The lift goes to the four children and not to the layer, whose own position is left to the
// sliding.
TEST_F(KeyboardTest, MoveUpLiftsThePanelFrameAndKeys) {
  startScene();
  addKeyboard(true, 2);
  keyboard->moveUp(50);
  EXPECT_FLOAT_EQ(keyboard->getLift(), 50);
  for (Node* n : {static_cast<Node*>(keyboard->getPanel()), static_cast<Node*>(keyboard->getFrame()),
                  keyboard->getLetterKeys(), keyboard->getNumericKeys()})
    EXPECT_EQ(n->getPosition(), Vec2(0, 50));
  EXPECT_EQ(keyboard->getPanel()->getContentSize(), Size(1024, 256));
  EXPECT_EQ(keyboard->getFrame()->getContentSize(), Size(1024, 258));

  showAndSettle();
  // Its centre was at (695, 181) before the lift of 50. The key now spans 187 to 275 and the lower
  // row ends at 177, so the tap at the old centre falls into the gap between the rows.
  EXPECT_EQ(keyCentre("3"), Vec2(695, 231));
  // Where the key stood before the lift is now off it (keys are 88 high).
  tap(Vec2(695, 181));
  EXPECT_TRUE(delegate.events.empty());
  tap(keyCentre("3"));
  EXPECT_EQ(delegate.events, (Events{"typed 0 3|"}));
}

// The slots and the cursor are kept by the keyboard itself; a delegate is told of changes but is
// not needed for them.
TEST_F(KeyboardTest, WithoutADelegateKeysStillFillSlots) {
  startScene();
  addKeyboard(true, 3);
  keyboard->removeDelegate();
  EXPECT_EQ(keyboard->getDelegate(), nullptr);
  keyboard->showKeyboard(0);
  advance(0.3f);
  tapKeys("80");
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "8|0|");
  EXPECT_EQ(keyboard->getCursor(), 2);
  EXPECT_TRUE(delegate.events.empty());

  // Setting the length starts over with empty slots, so the "8" and "0" are not carried into the
  // shorter list.
  keyboard->setLength(2);
  EXPECT_EQ(keyboardtest::joined(keyboard->getTyped()), "|");
  EXPECT_EQ(keyboard->getLength(), 2u);
}

// The delegate is destroyed without being taken off first, and the keyboard's pointer to it has to
// become null by itself. The calls after that go through showing, typing, clearing and handing
// over, each of which reports while a delegate is set.
TEST_F(KeyboardTest, ADestroyedDelegateIsNeverCalledAgain) {
  startScene();
  addKeyboard(true, 3);
  Events heard;
  // Writes into a list that outlives it, so the reports can still be compared once it is
  // destroyed.
  auto question = std::make_unique<RecordingDelegate>(&heard);
  keyboard->setDelegate(question.get());
  keyboard->showKeyboard(0);
  advance(0.3f);
  tapKeys("4");
  keyboard->hideKeyboard();
  const Events before{"initiates", "typed -1 ||", "typed 0 4||", "ended"};
  EXPECT_EQ(heard, before);

  // Gone while the 0.5 s slide runs: its end, and every later report, find nobody.
  question.reset();
  EXPECT_EQ(keyboard->getDelegate(), nullptr);
  advance(1);
  keyboard->hideKeyboard();
  advance(1);
  keyboard->showKeyboard(1);
  advance(0.3f);
  // The cursor starts at 1 of three slots, so the two digits also pass the last slot and set off
  // the hide.
  tapKeys("27");
  keyboard->clearLastTyped();
  keyboard->callTyped();
  advance(1);
  EXPECT_EQ(heard, before);
}

// A length of zero or below gives no slots, whether it comes from creation or from setLength().
// The keyboard still shows and hides, but it makes no reports at all, not even "initiates" or
// "ended".
TEST_F(KeyboardTest, NoSlotsMeansNoReportsAndNoPresses) {
  startScene();
  for (int length : {0, -1, -7}) {
    SCOPED_TRACE(length);
    for (bool viaSetLength : {false, true}) {
      addKeyboard(true, viaSetLength ? 3 : length);
      if (viaSetLength) keyboard->setLength(length);
      EXPECT_EQ(keyboard->getLength(), 0u);
      EXPECT_TRUE(keyboard->getTyped().empty());
      delegate.events.clear();

      keyboard->showKeyboard(0);
      advance(0.3f);
      EXPECT_TRUE(keyboard->isKeyboardVisible());
      // The cursor 0 already equals the length, so this is the same case as a keyboard whose slots
      // are all passed: the key does not claim the touch.
      tap(keyCentre("5"));
      EXPECT_EQ(catcher->began, 1) << "a press with no slot to fill is not claimed";
      EXPECT_EQ(keyboard->getCursor(), 0);
      keyboard->clearLastTyped();
      keyboard->clearTyped();
      keyboard->callTyped();
      advance(1);
      keyboard->showKeyboard(0);
      advance(0.3f);
      tap(Vec2(512, 700));  // above the keys: still hides
      EXPECT_FALSE(keyboard->isKeyboardVisible());
      advance(1);
      EXPECT_TRUE(delegate.events.empty());
      // Both go before the next round adds its own keyboard and catcher, so that the old ones take
      // no part in its touches.
      keyboard->removeFromParent();
      catcher->removeFromParent();
    }
  }
}

}  // namespace
