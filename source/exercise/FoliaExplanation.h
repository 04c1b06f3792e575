#pragma once
// The explanation panel: a background picture over which a clipped, vertically scrolling view
// shows either a text or a picture, with a close button. It fades in when opened and fades out
// (its view sliding down out of the background) when closed.
//
// Children: the background (KivoSpriteNode "explanation:bg" on tablets, "explanation:bgphone"
// on phones, picture "explanation.png"; tag 1, z 0), and in the background the scroll view
// (tag 2, z 15) and the close button (KivoButton "question:menubutton" / "close-button"; tag 5,
// z 10, hidden while closed). With s the background's horizontal layout scale the view is
// 1209 s x 590 s; it scrolls the content node, which holds the text label (scene "<panel's
// scene>label", element "label", left-aligned) and the sponsor label ("explanationsponsor" /
// "label", the text "explanation_test", hidden when that key has no translation). The sponsor
// is laid out in the content node as it is at creation (1209 s wide, no height), and stays there.
//
// Placement: open puts the view in the middle of the background, at
// ((background width - view width) / 2, (background height - view height) / 2), so a
// background picture of at least 1209 x 590 design pixels holds the view on every device (both
// are drawn at the same layout scale). A text is wrapped at the label's laid-out width (at most
// the view's) and shown from its top, or centred when shorter than the view; a picture is
// centred in the content node, which takes its size, and the content is centred across the
// view and, like a text, shown from its top or centred down it. Closed, the view waits at
// (its x, - background height).
//
// Texts: the form ["imagetitle", "file.png"] (a JSON array of two or more elements, the first
// the string "imagetitle", the second a string) shows that picture, drawn at
// KivoDesigner::getScale().x (half that on phones); anything else, broken JSON included, shows
// as text. An absolute file name is refused (one log line) and shows nothing.
//
// The background picture, the text label, the sponsor label and the picture are transparent
// while the panel is closed and fade (0.3 s) in at open and out at close.
//
// Touches: while open (and shown), the panel takes every touch that begins on its card or its
// close button before the nodes under it, whatever they registered: it registers at priority
// kTouchPriority, swallows, and hands the touch to its close button, else to its scroll view.
// The menu overlay's keyboard, drawn over every scene, keeps the touches that land on it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "source/layout/KivoNode.h"

class KivoButton;
class KivoButtonDelegate;
class KivoLabelNode;
class KivoSpriteNode;

class FoliaExplanation : public KivoNode, public engine::TouchDelegate {
 public:
  // Before the priority 0 every other node takes touches at.
  static constexpr int kTouchPriority = -1;
  static constexpr int kBackgroundTag = 1;
  static constexpr int kScrollTag = 2;
  static constexpr int kCloseTag = 5;
  static constexpr int kCloseZ = 10;
  static constexpr int kScrollZ = 15;
  static constexpr float kContentWidth = 1209;
  static constexpr float kViewHeight = 590;
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kCloseSeconds = 1.0f;
  static constexpr const char* kImageTitle = "imagetitle";

  static FoliaExplanation* create(engine::Node* parent, const std::string& sceneName,
                                  const std::string& elementName);
  using KivoNode::init;
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName);
  const char* className() const override { return "FoliaExplanation"; }
  // Adds "open" (isOpen) and "name" (the name it is open under; "" when closed).
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // True, with the picture's file name, when `text` is the "imagetitle" form described above.
  static bool readImageTitle(std::string_view text, std::string& file);

  // Shows `text` (or its picture) in the content node; `flag` changes nothing.
  virtual void setText(const std::string& text, int flag);
  // Opens under `name` ("clue", "explanation"), which is remembered even when nothing shows:
  // with an empty text and no picture nothing else happens. Otherwise the view moves to its
  // open place at once, the click plays, the pictures and labels fade in and the close button
  // shows.
  virtual void open(const std::string& name);
  // Forgets the name; the view slides down out of the background in 1 s (exponential ease-out),
  // the pictures and labels fade out and the close button hides.
  virtual void close();
  // The close button's delegate (not retained); without one a press runs its selector
  // ("GoCloseExplanation").
  virtual void setDelegate(KivoButtonDelegate* delegate);
  virtual void removeDelegate();
  // Whether the close button shows.
  virtual bool isOpen() const;

  // Registers for touches at kTouchPriority; the exit unregisters.
  void onEnter() override;
  void onExit() override;
  // Open and shown, a touch on the card or the close button is the panel's (see above).
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  // Whether a touch at `location` (window space) would be the panel's now.
  bool takesTouchAt(const engine::Vec2& location) const;

  // The name the panel was last opened under; empty after close.
  const std::string& getOpenName() const { return openName_; }
  // Where open puts the view, and where close sends it, in the background's space.
  engine::Vec2 openPosition() const;
  engine::Vec2 closedPosition() const;
  KivoSpriteNode* getBackground() const { return background_.get(); }
  engine::Node* getContent() const { return content_.get(); }
  KivoLabelNode* getTextLabel() const { return label_.get(); }
  KivoLabelNode* getSponsorLabel() const { return sponsor_.get(); }
  // The picture of the "imagetitle" form, or null.
  engine::Sprite* getPicture() const { return picture_.get(); }
  engine::ScrollView* getScrollView() const { return scroll_.get(); }
  KivoButton* getCloseButton() const { return close_.get(); }
  engine::Vec2 getHomePosition() const { return home_; }

 private:
  void showText(const std::string& text);
  void showPicture(const std::string& file);
  void removePicture();
  // Puts the content's top at the view's top, or centres it when the view is the taller.
  void scrollToTop();
  // Whether open would show something: a label with text, or a picture.
  bool hasContent() const;
  // Every part that fades with the panel, to `opacity` over `seconds`.
  void fadeAll(uint8_t opacity, float seconds);
  // The part a claimed touch was handed to (null: none took it, the panel only keeps it).
  struct Handed {
    int touchId = 0;
    engine::TouchDelegate* part = nullptr;
    engine::RefPtr<engine::Node> keep;
  };
  Handed* handedFor(const engine::Touch* touch);
  void forget(const engine::Touch* touch);

  std::string openName_;
  engine::RefPtr<KivoSpriteNode> background_;
  engine::RefPtr<engine::Node> content_;
  engine::RefPtr<KivoLabelNode> label_;
  engine::RefPtr<KivoLabelNode> sponsor_;
  engine::RefPtr<engine::Sprite> picture_;
  engine::RefPtr<engine::ScrollView> scroll_;
  engine::RefPtr<KivoButton> close_;
  engine::Vec2 home_;
  float contentWidth_ = 0;
  float labelWidth_ = 0;
  std::vector<Handed> handed_;
};
