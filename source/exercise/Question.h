#pragma once
// One exercise of a chapter: the node the question player shows. Built from one question
// dictionary of the course (QuestionData.h reads it), it makes its whole screen at creation:
// the navigation bar (back and next arrows, chapter badge, question mark and number), an
// optional picture box, the title panel and the answer area (the question node), filled with
// answer fields by the question's kind. The fields carry tags 200 + their index and are
// children of the question node.
//
// Construction, the frame and the small operations are in Question.cpp; where every field of
// each kind goes (pure functions of sizes) in QuestionLayout.h/.cpp; how touches, drops and
// keys are judged and how the right answer is shown in QuestionChecking.cpp.
//
// What the question does over time (speaking, the verdict, feedback, scores, explanation) is
// in QuestionFlow.cpp; what it reads to play (sounds, frame animations) in QuestionMedia.h.
//
// The question is the delegate of the sound area, of every field, of the buttons and of the
// menu overlay's keyboard and explanation panel. Every one holds it through a weak handle; on
// exit and when destroyed it leaves the keyboard (while still its delegate) and the overlay's
// slots. Any of the overlay's keyboard, clue button, explanation button and panel may be
// missing: the calls on it are skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Scene.h"
#include "source/exercise/PreschoolFieldDelegate.h"
#include "source/exercise/PreschoolKeyboardDelegate.h"
#include "source/exercise/PreschoolSoundDelegate.h"
#include "source/exercise/QuestionData.h"
#include "source/layout/KivoNode.h"
#include "source/widgets/KivoButtonDelegate.h"

class FoliaExplanation;
class FoliaImageBox;
class KivoMenuButton;
class PreschoolField;
class PreschoolKeyboard;
class PreschoolMascotDelegate;
class PreschoolSound;

class Question : public KivoNode,
                 public PreschoolSoundDelegate,
                 public PreschoolFieldDelegate,
                 public KivoButtonDelegate,
                 public PreschoolKeyboardDelegate {
 public:
  static constexpr int kFirstFieldTag = 200;
  static constexpr int kLastFieldTag = 299;
  static constexpr int kNavigationBarTag = 2;
  static constexpr int kBackgroundTag = 1;       // the player's background picture (its child)
  static constexpr int kDominoLayerTag = 99;     // the shade behind the domino format pieces
  static constexpr int kOrderListSize = 120;
  static constexpr float kStartPlayingDelay = 0.4f;
  static constexpr const char* kSceneName = "question:window";
  static constexpr const char* kElementName = "window";

  // A question of `dictionary` (copied) under `parent` (the player layer, which adds it), with
  // `buttonDelegate` for the back and next arrows and the shared sound area (retained); null
  // when the node cannot be made.
  static Question* create(engine::Node* parent, KivoButtonDelegate* buttonDelegate,
                          engine::PlistDictionary* dictionary, PreschoolSound* sound);
  Question();
  ~Question() override;
  using KivoNode::init;
  bool init(engine::Node* parent, KivoButtonDelegate* buttonDelegate, engine::PlistDictionary* dictionary,
            PreschoolSound* sound);
  const char* className() const override { return "Question"; }

  // --- PreschoolFieldDelegate, PreschoolKeyboardDelegate, KivoButtonDelegate, sound ----------
  // The question's own operations, in their slot order.
  void touchBegan(engine::Node* node, engine::Touch* touch, engine::Event* event) override;
  bool touchEnded(engine::Node* node, engine::Touch* touch, engine::Event* event) override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  void keyboardTyped(const std::vector<std::string>& typed, int index) override;
  void keyboardFinishes(const std::vector<std::string>& typed) override;
  // The slot texts joined equal the answer's word.
  virtual bool keyboardSuccessful(const std::vector<std::string>& typed);
  void keyboardEnded() override;
  void keyboardInitiates() override {}
  virtual void setWeight();
  void moveMe(int tag, engine::Touch* touch, const engine::Vec2& offset) override;
  virtual void showClue();
  // Passes the resume on to the fields 200, 201, ... up to the first missing tag.
  virtual void resumeKivoNode();
  // The verdict: hides the keyboard and the next arrow, records the score and the chapter's
  // progress, plays the feedback (sound, frames, background, mascot), then the explanation.
  virtual void operationFinal(bool success);
  virtual void showExplanation();
  virtual void showCorrectAnswers();
  virtual void setNextButton() {}
  void soundTapped() override;
  // Unchecks the fields 200 to 249.
  virtual void clearQuestions();
  // Sets `answered` and disables the fields 200 to 249.
  virtual void disableQuestions();
  // Stores only; null for none.
  virtual void setKeyboard(PreschoolKeyboard* keyboard);
  virtual void startPlaying();
  virtual void startExplanationSound();
  // True for "WeightQuestions" and "Review", else `nextAllowed`; when true, the overlay's panel
  // and buttons lose the question as delegate and both buttons hide.
  virtual bool allowNext();
  // Typing kinds: the question node returns, and the keyboard hands its text over; the others:
  // operationFinal(success).
  virtual void isSuccess();
  // The next arrow: the "next" navigation once allowNext, else operationFinal(success).
  virtual void checkAnswers();
  virtual void moveNext();
  // Stores only; null for none. Not retained.
  virtual void setMascot(PreschoolMascotDelegate* mascot);
  virtual void hide();
  virtual void show();
  virtual void showMoveNextExplanation();
  // Lays the draggable answers out (first call: creates them); later calls move back only the
  // answers that lie on no target.
  void renderPositions() override;
  virtual void addSuccessFailAnimation(bool correct, int index);
  virtual const std::string& getType() const { return type_; }
  // Moves the question back to its place at construction (exponential ease-out, 0.5 s).
  virtual void normalizeQuestionNode();
  // Lifts the question so that `field`'s lower edge stands above the keyboard (0.5 s); nothing
  // when it already does.
  virtual void placeQuestionNodeCallerAboveKeyboard(engine::Node* field);
  virtual void showGoodResult();
  virtual void showBadResult();

  void onEnter() override;
  void onExit() override;
  void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;
  // Adds "type", "success", "answered", "touched", "answerText", "orderList", "chosenWeight",
  // "placed", "outside" and "nextAllowed" to a dump.
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // --- accessors (the player, the host, tests) -----------------------------------------------
  const QuestionData& getData() const { return data_; }
  engine::PlistDictionary* getDictionary() const { return dictionary_.get(); }
  QuestionKind getKind() const { return data_.kind; }
  bool isSuccessful() const { return success_; }
  bool isAnswered() const { return answered_; }
  bool isTouched() const { return touched_; }
  bool isNextAllowed() const { return nextAllowed_; }
  bool isKeyboardFirstShow() const { return keyboardFirstShow_; }
  bool isFirstRender() const { return firstRender_; }
  bool getIsMath() const { return isMath_; }
  bool getHasPicture() const { return hasPicture_; }
  bool hasShortTitle() const { return shortTitle_; }
  int getAnswerCount() const { return answerCount_; }
  int getFixedCount() const { return fixedCount_; }
  int getPlacedCount() const { return placedCount_; }
  int getOutsideCount() const { return outsideCount_; }
  int getChosenWeight() const { return chosenWeight_; }
  int getFirstHoleTag() const { return firstHoleTag_; }
  int64_t getStartTime() const { return startTime_; }
  // The answer text the last judged action built ("" before any).
  const std::string& getAnswerText() const { return answerText_; }
  // One entry a field (tags 200 on), for the order kinds the field index at each position.
  const std::vector<int>& getOrderList() const { return orderList_; }
  KivoButtonDelegate* getButtonDelegate() const { return buttonDelegate_.get(); }
  PreschoolSound* getSound() const { return sound_.get(); }
  PreschoolKeyboard* getKeyboard() const { return keyboard_.get(); }
  PreschoolMascotDelegate* getMascot() const { return mascot_.get(); }
  FoliaExplanation* getExplanationPanel() const { return explanationPanel_.get(); }
  KivoMenuButton* getClueButton() const { return clueButton_.get(); }
  KivoMenuButton* getExplanationButton() const { return explanationButton_.get(); }
  engine::Node* getBackground() const { return background_.get(); }
  engine::LayerColor* getNavigationBar() const { return navigationBar_.get(); }
  KivoMenuButton* getNextButton() const { return nextButton_.get(); }
  engine::Node* getTitleNode() const { return titleNode_.get(); }
  FoliaImageBox* getPictureBox() const { return pictureBox_.get(); }
  KivoNode* getQuestionNode() const { return questionNode_.get(); }
  // The field with tag 200 + `index` under the question node, or null.
  PreschoolField* fieldAt(int index) const;
  // The position the question stood at when it was built (where normalizeQuestionNode returns).
  engine::Vec2 getHomePosition() const { return homePosition_; }

 protected:
  // --- construction (Question.cpp) -----------------------------------------------------------
  void buildNavigationBar();
  void buildPicture();
  void buildTitle();
  void buildQuestionNode();
  void buildFields();
  // Adds `field` to the question node at tag 200 + its index, with the question as delegate.
  void addField(PreschoolField* field, int z);
  // Takes the overlay's (Application::getMenu()) keyboard, buttons and panel; null parts stay null.
  void takeOverlay();
  // Leaves the keyboard (while its delegate) and the overlay's panel and buttons.
  void releaseOverlay();
  // Leaves the overlay's panel and buttons (each while this question is its delegate).
  void releaseOverlayControls();

  // --- checking (QuestionChecking.cpp) -------------------------------------------------------
  // Builds the answer text of the drag kinds from the fields and compares it with "answer".
  void judgeDrop();

  // Members, in the order the question's data lists them.
  engine::RefPtr<engine::PlistDictionary> dictionary_;
  QuestionData data_;
  std::string type_;
  engine::WeakPtr<KivoButtonDelegate> buttonDelegate_;
  engine::RefPtr<PreschoolSound> sound_;
  // The overlay's parts are retained while the question lives, so a call never reaches one
  // that has gone; the mascot is a weak handle.
  engine::RefPtr<PreschoolKeyboard> keyboard_;
  engine::WeakPtr<PreschoolMascotDelegate> mascot_;
  engine::RefPtr<FoliaExplanation> explanationPanel_;
  engine::RefPtr<KivoMenuButton> clueButton_;
  engine::RefPtr<KivoMenuButton> explanationButton_;
  engine::RefPtr<engine::Node> background_;
  engine::RefPtr<engine::LayerColor> navigationBar_;
  engine::RefPtr<KivoMenuButton> nextButton_;
  engine::RefPtr<engine::Node> titleNode_;
  engine::RefPtr<FoliaImageBox> pictureBox_;
  engine::RefPtr<KivoNode> questionNode_;
  int answerCount_ = 0;
  int fixedCount_ = 0;
  int placedCount_ = 0;
  int outsideCount_ = 0;
  std::vector<int> orderList_;
  int chosenWeight_ = 0;
  bool success_ = false;
  bool answered_ = false;
  bool touched_ = false;
  bool keyboardFirstShow_ = true;
  bool nextAllowed_ = false;
  int firstHoleTag_ = -1;
  int64_t startTime_ = 0;
  bool firstRender_ = true;
  bool isMath_ = false;
  bool hasPicture_ = false;

  // Not in the question's data: what the layout and checking keep between calls.
  bool shortTitle_ = false;
  std::string answerText_;
  engine::Vec2 homePosition_;
  engine::Vec2 questionNodeHome_;
  float top_ = 0;          // T of the layout (QuestionLayout.h)
  float titleOffset_ = 0;
  float looseStartX_ = 0;
  float looseRowY_ = 0;
  engine::Rect textArea_;
  // The fields by index as addField added them (fieldAt checks each is still there).
  std::vector<engine::WeakPtr<PreschoolField>> fieldIndex_;
};
