#pragma once
// The picture box: a question's illustration in the frame "photomini.png", which a tap (or the
// "zoomin" / "zoomout" menu button) zooms up beside the box and back. Laid out from the scene
// file by its scene and element ("question:imagezoombox" / "box"); frame and picture are
// centred on the box's origin (the lower-left corner of its laid-out rectangle).
//
// Children: the frame (tag 1, z 0) at the box's scale s (its layout scale: laid-out nodes keep
// their own scale at 1), the picture (tag 2, z 0) at the base scale, and the menu buttons of
// "question:menubutton" (z 2): "zoomin" (tag 4, shown), "zoomout" (tag 6, hidden), both with
// the box as delegate, and "close" (tag 5, hidden, no delegate).
//
// With w x h the picture's own size, W x H the window's and F x G the frame's:
//   base scale  min(F s 0.8 / w, G s 0.8 / h)
//   zoom factor f = min(min(w, W / 2) / w, min(h, 0.8 H) / h)
// and either, when not finite (a picture of size 0), is 1. Zooming in (0.5 s) scales the
// picture to f and moves it to (-f w / 2, f h / 3), the frame to f / base x s at the same
// point, and both zoom buttons to (-f w, f h / 3 - f h / 2); zooming out brings all back to
// the base scale, s, (0, 0) and the buttons' laid-out positions. The buttons always offer the
// other way.
//
// While in the running scene the box takes touches (priority 0, swallowing what it accepts):
// one beginning on the frame is accepted, and lifted on the frame it zooms the other way.

#include <string>

#include "engine/base/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "source/layout/KivoNode.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoMenuButton;

class FoliaImageBox : public KivoNode, public KivoButtonDelegate, public engine::TouchDelegate {
 public:
  static constexpr int kFrameTag = 1;
  static constexpr int kPictureTag = 2;
  static constexpr int kZoomInTag = 4;
  static constexpr int kCloseTag = 5;
  static constexpr int kZoomOutTag = 6;
  static constexpr int kButtonZ = 2;
  static constexpr float kZoomSeconds = 0.5f;
  static constexpr const char* kFramePicture = "photomini.png";
  static constexpr const char* kButtonScene = "question:menubutton";

  // `picture` is retained for the box's life; null shows an empty picture.
  static FoliaImageBox* create(engine::Node* parent, const std::string& sceneName,
                               const std::string& elementName, engine::Sprite* picture);
  using KivoNode::init;
  bool init(engine::Node* parent, const std::string& sceneName, const std::string& elementName,
            engine::Sprite* picture);
  const char* className() const override { return "FoliaImageBox"; }
  // Adds "zoomed".
  void describe(engine::JsonWriter& out, float windowHeight) const override;

  // Whether a course's file name stays inside the content folders: not absolute, no ".." part.
  static bool isContentName(const std::string& name);
  // The course picture `name` as "content/<name>"; an empty picture (size 0) when it is missing
  // or the name is refused by isContentName (one log line). Null only when the engine fails.
  static engine::Sprite* coursePicture(const std::string& name);

  // The box has nothing to open or close: both change nothing.
  virtual void open() {}
  virtual void close() {}
  // "zoomin" and "zoomout" zoom; any other name does nothing.
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onEnter() override;
  void onExit() override;

  bool isZoomed() const { return zoomed_; }
  engine::Sprite* getPicture() const { return picture_.get(); }
  engine::Sprite* getFrame() const { return frame_.get(); }
  float getBaseScale() const { return baseScale_; }
  // The frame's scale when not zoomed: the box's layout scale.
  float getFrameScale() const { return layoutScaleX_; }
  // The zoom factor for the current window.
  float zoomFactor() const;
  engine::Vec2 getHomePosition() const { return home_; }
  KivoMenuButton* getZoomInButton() const { return zoomIn_.get(); }
  KivoMenuButton* getZoomOutButton() const { return zoomOut_.get(); }
  KivoMenuButton* getCloseButton() const { return close_.get(); }

 private:
  void zoomIn();
  void zoomOut();
  // Runs `action` on `node` as the zoom's move, in place of one still running.
  static void runZoom(engine::Node* node, engine::Action* action);
  bool onFrame(const engine::Touch* touch) const;

  bool zoomed_ = false;
  engine::RefPtr<engine::Sprite> picture_;
  engine::RefPtr<engine::Sprite> frame_;
  float baseScale_ = 1;
  engine::Vec2 home_;
  engine::RefPtr<KivoMenuButton> zoomIn_;
  engine::RefPtr<KivoMenuButton> zoomOut_;
  engine::RefPtr<KivoMenuButton> close_;
};
