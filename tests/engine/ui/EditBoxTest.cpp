/*
 * Drives edit boxes through taps and the static typing calls, then checks text, focus, delegate
 * calls, logs, the tree dump and draw calls. The fixture runs a scene, captures log lines and
 * hands each box it creates a shared recorder, whose ordered strings the tests compare.
 * `insertText`, `deleteBackward` and `pressReturn` name no box: they act on the one that has focus
 * and return false when there is none. Tests therefore focus a box first, and clear the recorder
 * when the opening "begin" is not what they check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "support/EngineFixture.h"
#include "support/Touches.h"

using namespace engine;
using testsupport::tapAt;

namespace {

// Every call in order, as "begin 1", "changed 1 ab", "return 1", "end 1" (the box's tag).
struct Recorder : EditBoxDelegate {
  std::vector<std::string> calls;
  std::function<void(EditBox*)> onReturn;
  void editBoxEditingDidBegin(EditBox* box) override { calls.push_back("begin " + std::to_string(box->getTag())); }
  void editBoxEditingDidEnd(EditBox* box) override { calls.push_back("end " + std::to_string(box->getTag())); }
  void editBoxTextChanged(EditBox* box, const std::string& text) override {
    calls.push_back("changed " + std::to_string(box->getTag()) + " " + text);
  }
  void editBoxReturn(EditBox* box) override {
    calls.push_back("return " + std::to_string(box->getTag()));
    // Runs after the call is recorded, so focus changes made in the callback appear behind their
    // "return" entry.
    if (onReturn) onReturn(box);
  }
};

// A screen under the boxes that takes every touch at priority 0 and swallows it.
struct Screen : Layer {
  int began = 0;
  // The comma expression counts the touch and then returns true to claim it.
  bool ccTouchBegan(Touch*, Event*) override { return ++began, true; }
};

class EditBoxTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setLogSink([this](const std::string& line) { logs.push_back(line); });
    scene = runScene();
  }
  void TearDown() override {
    EngineTest::TearDown();  // the boxes exit here and may still call the recorder
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    // Resetting it after the base teardown still catches lines logged while the scene closes.
    setLogSink({});
  }
  // 200 x 40 around `centre` (window space), with `tag`, reporting to the recorder.
  EditBox* addBox(Vec2 centre, int tag = 1, Node* parent = nullptr) {
    EditBox* box = EditBox::create(Size(200, 40), nullptr);
    box->setPosition(centre);
    box->setTag(tag);
    box->setDelegate(&recorder);
    (parent ? parent : scene)->addChild(box);
    return box;
  }
  // The box has tag 1 and spans x 140..340, y 140..180. The recorder is cleared last, so
  // expectations start after "begin 1".
  EditBox* focusedBox(int maxLength = 0) {
    EditBox* box = addBox({240, 160});
    box->setMaxLength(maxLength);
    box->focus();
    recorder.calls.clear();
    return box;
  }
  std::string dumpOf(const Node* node) {
    JsonWriter w;
    node->describeTree(w, director().getWinSize().height);
    return w.str();
  }

  // The boxes point to this member, which outlives them because they are torn down before the
  // fixture is destroyed.
  Recorder recorder;
  std::vector<std::string> logs;
  Scene* scene = nullptr;
};

// --- text -----------------------------------------------------------------------------------------

struct TypingCase {
  const char* name;
  // Counted in characters, not bytes; 0 means no limit.
  int maxLength;
  const char* before;
  const char* typed;
  const char* after;
  bool logged;  // dropped as not UTF-8, with one log line
};

// With "ab" in a box of 3, typing "éx" adds the two-byte "é" as the third character and drops "x".
// Malformed input is refused as a whole: "secret" followed by a lone lead byte adds nothing, not
// even its valid letters.
TEST_F(EditBoxTest, TypingKeepsToTheMaximumInCharactersAndDropsWhatIsNotUtf8) {
  const TypingCase cases[] = {
      {"two accented letters are two characters", 3, "", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", false},
      {"the character past the limit is dropped whole", 3, "ab", "\xC3\xA9x", "ab\xC3\xA9", false},
      {"emoji count one each", 2, "", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false},
      {"a full box takes nothing", 1, "a", "\xC3\xA9", "a", false},
      {"no limit", 0, "", "une phrase assez longue, avec des espaces", "une phrase assez longue, avec des espaces",
       false},
      {"a sequence cut short", 0, "ok", "secret\xC3", "ok", true},
      {"a stray continuation byte", 0, "ok", "\x80", "ok", true},
      {"an overlong slash", 0, "ok", "\xC0\xAF", "ok", true},
      {"a surrogate", 0, "ok", "\xED\xA0\x80", "ok", true},
      {"past U+10FFFF", 0, "ok", "\xF4\x90\x80\x80", "ok", true},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditBox* box = focusedBox(c.maxLength);
    box->setText(c.before);
    // Cleared after the starting text is set, so only lines caused by typing are counted.
    logs.clear();
    EXPECT_TRUE(EditBox::insertText(c.typed)) << "a box has focus";
    EXPECT_EQ(box->getText(), c.after);
    // Must stop the test on a mismatch, because `logs[0]` is read next.
    ASSERT_EQ(logs.size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(logs[0].find("secret"), std::string::npos) << "no typed text in the log: " << logs[0];
    }
    box->removeFromParent();
  }
}

TEST_F(EditBoxTest, SettingTheTextOrTheLimitCutsAtAWholeCharacter) {
  EditBox* box = addBox({240, 160});
  box->setMaxLength(2);
  box->setText("\xC3\xA9t\xC3\xA9");  // "été"
  EXPECT_EQ(box->getText(), "\xC3\xA9t");
  // The limit is lifted first so that the five characters of "naïve" go in whole. Lowering it to 3
  // then leaves "naï", which is four bytes long.
  box->setMaxLength(0);
  box->setText("na\xC3\xAFve");
  box->setMaxLength(3);
  EXPECT_EQ(box->getText(), "na\xC3\xAF") << "the text already there is cut to the new limit";
  // The limit is still 3 here, so cutting before checking would have produced "bad". The old text
  // staying shows that the whole string is checked, including what lies past the limit.
  box->setText("bad\xE2\x82");
  EXPECT_EQ(box->getText(), "na\xC3\xAF") << "a text that is not UTF-8 leaves the old one";
  EXPECT_TRUE(recorder.calls.empty()) << "only typing tells the delegate";
}

TEST_F(EditBoxTest, BackspaceRemovesOneWholeCharacter) {
  EditBox* box = focusedBox();
  // Three characters of one, two and four bytes, so each backspace below has to remove a different
  // number of bytes.
  ASSERT_TRUE(EditBox::insertText("a\xC3\xA9\xF0\x9F\x98\x80"));
  recorder.calls.clear();
  const char* expected[] = {"a\xC3\xA9", "a", ""};
  for (const char* text : expected) {
    EXPECT_TRUE(EditBox::deleteBackward());
    EXPECT_EQ(box->getText(), text);
  }
  // The return value tells whether a box had focus, not whether the text changed.
  EXPECT_TRUE(EditBox::deleteBackward()) << "an empty box still has focus";
  // The last entry ends in a space because the recorder puts one before the text, which is empty
  // by then.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"changed 1 a\xC3\xA9", "changed 1 a", "changed 1 "}))
      << "an empty box's backspace changes nothing";
}

TEST_F(EditBoxTest, ThePlaceholderShowsInItsOwnColourOnlyWhileTheTextIsEmpty) {
  EditBox* box = focusedBox();
  box->setPlaceholder("Adresse e-mail");
  box->setPlaceholderFontColor(Color3B{150, 150, 150});
  box->setFontColor(Color3B{10, 20, 30});
  // The same label shows the placeholder, the text and the dots, so one pointer serves for the
  // whole test.
  Label* label = box->getTextLabel();
  EXPECT_TRUE(box->isShowingPlaceholder());
  EXPECT_EQ(label->getString(), "Adresse e-mail");
  EXPECT_EQ(label->getColor(), (Color3B{150, 150, 150}));

  EditBox::insertText("j");
  EXPECT_FALSE(box->isShowingPlaceholder());
  EXPECT_EQ(label->getString(), "j");
  EXPECT_EQ(label->getColor(), (Color3B{10, 20, 30}));

  EditBox::deleteBackward();
  EXPECT_EQ(label->getString(), "Adresse e-mail") << "back once the text is empty again";

  box->setMasked(true);
  // "möt" is four bytes but three characters, hence three dots below.
  EditBox::insertText("m\xC3\xB6t");
  EXPECT_EQ(label->getString(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2") << "one dot per character";
}

// Six characters are typed, the invalid byte is refused and one backspace follows, which leaves
// the five dots expected in the dump. The return type is left at its default, so pressing return
// keeps the focus and the dump still says "focused":true.
TEST_F(EditBoxTest, AMaskedBoxNeverShowsItsTextInTheDumpOrTheLog) {
  EditBox* box = focusedBox();
  box->setMasked(true);
  box->setPlaceholder("Mot de passe");
  box->setMaxLength(12);
  box->setLayoutNames("forms:input", "password");
  logs.clear();
  EditBox::insertText("s3cr\xC3\xA9t");
  EditBox::insertText("\xFF");
  EditBox::deleteBackward();
  EditBox::pressReturn();
  step(2);
  const std::string dump = dumpOf(box);
  EXPECT_NE(dump.find("\"class\":\"EditBox\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"text\":\"\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\""), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\"scene\":\"forms:input\",\"element\":\"password\""), std::string::npos) << dump;
  // Matching one long substring also pins the order of these keys and that nothing comes between
  // them.
  EXPECT_NE(dump.find("\"placeholder\":\"Mot de passe\",\"focused\":true,\"enabled\":true,\"maxLength\":12"),
            std::string::npos)
      << dump;
  // Searching for the ASCII start of the typed text finds a leak even if the accented letter were
  // escaped in the output.
  EXPECT_EQ(dump.find("s3cr"), std::string::npos) << "nor in the children's dump";
  for (const std::string& line : logs) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
}

// --- focus ----------------------------------------------------------------------------------------

struct TapCase {
  const char* name;
  Vec2 down, up;  // window space; the box spans x 140..340, y 140..180
  // The flags are independent of each other, and a case sets at most one.
  bool disabled, hiddenParent, onNotificationNode;
  bool focuses;
};

TEST_F(EditBoxTest, ATapBeginningAndEndingInsideAnEnabledVisibleBoxFocusesIt) {
  const TapCase cases[] = {
      {"inside", {240, 160}, {240, 160}, false, false, false, true},
      {"inside, near a corner", {141, 141}, {339, 179}, false, false, false, true},
      {"outside", {100, 100}, {100, 100}, false, false, false, false},
      {"begins inside, ends outside", {240, 160}, {240, 250}, false, false, false, false},
      {"begins outside, ends inside", {240, 250}, {240, 160}, false, false, false, false},
      {"disabled", {240, 160}, {240, 160}, true, false, false, false},
      {"under a hidden ancestor", {240, 160}, {240, 160}, false, true, false, false},
      {"on the notification node", {240, 160}, {240, 160}, false, false, true, true},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* holder = Node::create();
    if (c.onNotificationNode) {
      director().setNotificationNode(holder);
      // The notification node is not a child of the running scene, so the test enters it by hand
      // here and exits it by hand below.
      holder->onEnter();
    } else {
      scene->addChild(holder);
    }
    Node* parent = Node::create();
    holder->addChild(parent);
    // The parent is hidden, not the box, so the box has to take its ancestors' visibility into
    // account.
    parent->setVisible(!c.hiddenParent);
    EditBox* box = addBox({240, 160}, 1, parent);
    box->setEnabled(!c.disabled);
    director().dispatchTouch(TouchPhase::Began, c.down);
    director().dispatchTouch(TouchPhase::Ended, c.up);
    // Compares two truth values, so a case that must not focus fails if the box has focus.
    EXPECT_EQ(EditBox::focused() == box, c.focuses);
    const std::vector<std::string> expected = c.focuses ? std::vector<std::string>{"begin 1"} : std::vector<std::string>{};
    EXPECT_EQ(recorder.calls, expected);
    holder->removeFromParent();
    if (c.onNotificationNode) {
      holder->onExit();
      director().setNotificationNode(nullptr);
    }
    // Removing a focused box reports "end 1", which must not reach the next case.
    recorder.calls.clear();
  }
}

// The screen has every apparent advantage: it is drawn above, registered first and claims whatever
// it is offered. Its counter staying at 0 proves that the box was asked first.
TEST_F(EditBoxTest, TheBoxWinsOverASwallowingScreenWhileOtherTapsGoToTheScreenAndKeepTheFocus) {
  auto* screen = createAutoreleased<Screen>();
  scene->addChild(screen, 10);  // drawn above, and registered before the box
  screen->registerTouches(0, true);
  EditBox* box = addBox({240, 160});
  tapAt({240, 160});
  EXPECT_EQ(EditBox::focused(), box);
  EXPECT_EQ(screen->began, 0) << "the box swallowed its tap";
  tapAt({50, 50});
  EXPECT_EQ(screen->began, 1);
  EXPECT_EQ(EditBox::focused(), box) << "a tap elsewhere leaves the focus";
}

TEST_F(EditBoxTest, FocusMovesFromBoxToBoxEndingTheOldEditingFirst) {
  // The boxes span y 80..120 and 200..240, so neither tap can hit both.
  EditBox* a = addBox({240, 100}, 1);
  EditBox* b = addBox({240, 220}, 2);
  tapAt({240, 100});
  tapAt({240, 220});
  tapAt({240, 220});  // again: nothing new
  EXPECT_EQ(EditBox::focused(), b);
  EXPECT_FALSE(a->isFocused());
  EditBox::insertText("x");
  // "end 1" must come before "begin 2", so a delegate never sees two boxes being edited at once.
  // The third tap adds no entry because the box already had focus.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "changed 2 x"}));
  EXPECT_EQ(a->getText(), "");

  recorder.calls.clear();
  b->setEnabled(false);
  EXPECT_EQ(EditBox::focused(), nullptr) << "a disabled box gives up its focus";
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"end 2"}));
  b->focus();
  EXPECT_EQ(EditBox::focused(), nullptr) << "and takes none";
  EXPECT_FALSE(EditBox::insertText("y"));
  EXPECT_FALSE(EditBox::deleteBackward());
  EXPECT_FALSE(EditBox::pressReturn());
  EXPECT_EQ(b->getText(), "x");
}

// A form that owns its box and, as a delegate should, lets go of it on exit.
struct Form : Node, EditBoxDelegate {
  EditBox* box = nullptr;
  bool clearsOnExit = true;
  std::vector<std::string>* calls = nullptr;
  void editBoxEditingDidBegin(EditBox*) override { calls->push_back("begin"); }
  void editBoxEditingDidEnd(EditBox*) override { calls->push_back("end"); }
  void onExit() override {
    // Has to come before `Node::onExit`: the box loses its focus during the exit and would
    // otherwise still report "end" to the form.
    if (clearsOnExit) box->setDelegate(nullptr);
    Node::onExit();
  }
};

// Runs the same removal twice. If the form clears the delegate on exit, only "begin" is recorded;
// if it stays, "end" follows. In both runs the focus is empty afterwards, so typing finds no box.
TEST_F(EditBoxTest, ABoxThatLeavesTheSceneLosesTheFocusAndNeverCallsADelegateThatLetGo) {
  for (const bool clears : {true, false}) {
    SCOPED_TRACE(clears ? "the delegate lets go on exit" : "the delegate stays");
    std::vector<std::string> calls;
    auto* form = createAutoreleased<Form>();
    form->calls = &calls;
    form->clearsOnExit = clears;
    form->box = addBox({240, 160}, 1, form);
    // Replaces the recorder that `addBox` has set, so the form gets the calls.
    form->box->setDelegate(form);
    scene->addChild(form);
    tapAt({240, 160});
    ASSERT_EQ(EditBox::focused(), form->box);
    form->removeFromParent();
    // Draining inside the loop body frees the form while `calls`, which it points to, still
    // exists.
    AutoreleasePool::current().drain();  // the form and its box are gone
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_FALSE(EditBox::insertText("x"));
    const std::vector<std::string> expected =
        clears ? std::vector<std::string>{"begin"} : std::vector<std::string>{"begin", "end"};
    EXPECT_EQ(calls, expected);
  }
}

struct ReturnCase {
  EditBoxReturnType type;
  bool staysFocused;
  std::vector<std::string> calls;
};

// The delegate hears "return" before "end", so it can act on the return while the box still has
// focus. The next test depends on that order.
TEST_F(EditBoxTest, ReturnTellsTheDelegateAndOnlyDoneUnfocuses) {
  const ReturnCase cases[] = {
      {EditBoxReturnType::Default, true, {"return 1"}},
      {EditBoxReturnType::Next, true, {"return 1"}},
      {EditBoxReturnType::Send, true, {"return 1"}},
      {EditBoxReturnType::Done, false, {"return 1", "end 1"}},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    EditBox* box = focusedBox();
    box->setReturnType(c.type);
    EXPECT_TRUE(EditBox::pressReturn());
    EXPECT_EQ(box->isFocused(), c.staysFocused);
    EXPECT_EQ(recorder.calls, c.calls);
    box->removeFromParent();
    // A box that kept its focus reports "end 1" when it is removed, and that entry is dropped
    // here.
    recorder.calls.clear();
  }
}

// After the callback, `Done` may only end the editing of the box where return was pressed. Were it
// to clear whatever has focus, the second box would lose it straight after "begin 2".
TEST_F(EditBoxTest, ADelegateMovingTheFocusOnAtReturnKeepsItThereEvenWithDone) {
  EditBox* first = addBox({240, 100}, 1);
  EditBox* second = addBox({240, 220}, 2);
  first->setReturnType(EditBoxReturnType::Done);
  second->setReturnType(EditBoxReturnType::Done);
  recorder.onReturn = [this](EditBox* box) {
    // Box 1 finds tag 2. Box 2 looks for tag 3, gets null, and the cast of null stays null, so the
    // focus does not move.
    if (auto* next = dynamic_cast<EditBox*>(scene->getChildByTag(box->getTag() + 1))) next->focus();
  };
  first->focus();
  EditBox::pressReturn();
  EXPECT_EQ(EditBox::focused(), second);
  EditBox::pressReturn();  // the last field: nothing follows, Done ends the editing
  EXPECT_EQ(EditBox::focused(), nullptr);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin 1", "return 1", "end 1", "begin 2", "return 2", "end 2"}));
}

// --- drawing --------------------------------------------------------------------------------------

TEST_F(EditBoxTest, DrawsClippedToTheBoxWithABlinkingCaretAfterTheEndOfALongText) {
  // All bytes are 255, so the picture is opaque white. Its pointer is what identifies the
  // background among the draw calls.
  Texture* picture = Texture::createWithPixels(6, 6, std::vector<uint8_t>(6 * 6 * 4, 255));
  ASSERT_TRUE(picture);
  EditBox* box = EditBox::create(Size(200, 40), NineSliceSprite::createWithTexture(picture, Rect(2, 2, 2, 2)));
  box->setPosition(240, 160);
  // This box has no delegate, so focusing, typing and unfocusing below also run without one.
  scene->addChild(box);
  box->setText("un texte bien trop long pour tenir dans la case");
  step();
  // With no draw calls, the loop below would check no clipping at all.
  ASSERT_FALSE(renderer.calls().empty());
  bool background = false;
  for (const auto& call : renderer.calls()) {
    ASSERT_TRUE(call.scissor.has_value());
    // The window rectangle of the box: a 200 x 40 size centred on (240, 160) starts at 140 on both
    // axes. The background and the text must both be clipped to it.
    EXPECT_EQ(*call.scissor, Rect(140, 140, 200, 40));
    background = background || call.texture == picture;
  }
  EXPECT_TRUE(background);
  EXPECT_EQ(box->caretRect(), Rect()) << "no caret without focus";

  // The text's end stays in view, where the caret is, and its start slides out on the left.
  Label* label = box->getTextLabel();
  // The label's x is its left edge in the box's own coordinates, so adding its width gives the end
  // of the text.
  const float end = label->getPosition().x + label->getContentSize().width;
  EXPECT_LT(label->getPosition().x, 0);
  // Room for the caret is kept even without focus, so the text doesn't shift when editing begins.
  EXPECT_FLOAT_EQ(end, 200 - EditBox::kTextInset - EditBox::kCaretWidth);
  box->focus();
  const Rect caret = box->caretRect();
  EXPECT_FLOAT_EQ(caret.minX(), end);
  EXPECT_LE(caret.maxX(), 200 - EditBox::kTextInset);
  EXPECT_GT(caret.size.height, 0);

  // Looks for an untextured quad as wide as the caret. Draw calls are in window coordinates and
  // the caret rectangle is in the box's, hence the 140 added for the left edge.
  auto caretDrawn = [&] {
    for (const auto& call : renderer.calls()) {
      const Rect b = call.bounds();
      if (!call.texture && b.size.width == EditBox::kCaretWidth && b.minX() == 140 + caret.minX()) return true;
    }
    return false;
  };
  step();
  EXPECT_TRUE(caretDrawn());
  // Counted from the focus, the caret is drawn after 1 step, hidden after 36 and drawn again after
  // 66, so both halves of the blink are seen.
  step(35);  // past one blink period
  EXPECT_FALSE(box->isCaretShown());
  EXPECT_FALSE(caretDrawn());
  step(30);
  EXPECT_TRUE(caretDrawn());
  step(20);
  EditBox::insertText("!");
  EXPECT_TRUE(box->isCaretShown()) << "a key shows the caret at once";
  box->unfocus();
  // Draw calls are read per step, so a new one is needed before the missing caret can be checked.
  step();
  EXPECT_FALSE(caretDrawn());
}

}  // namespace
