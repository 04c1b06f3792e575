#pragma once
// An information page ("info", "glossary", "catalog", "parents", ...): the background
// "main:bg" / "bg.jpg", the back arrow "navigation:back" / "back" and, on "info" and
// "parents", the sign-up button "main:menubutton" / "moreform" ("moreform2" on "parents")
// until the stored integer "isRegistered" is 1, and the "parents" button; the HTML page itself
// is the platform's web view, laid over the right-hand part of the window (signup::webViewRect)
// and loading the page's local copy or the content service's address (signup::infoPageAddress).
//
// The web view shows only while the page is on top with no transition running: the page is
// rebuilt and the view shown when its enter transition has finished; its exit, a pop of its
// scene (willFinish) and every button press remove it first. A rebuild while something else is
// on top (the sign-up form returning through a call-back before its pop has played) rebuilds
// the native page only; the view comes back once the page is entered again.
//
// Presses: "back" / "qback" pop to the scene below with a page turn of 0.4 s played backwards
// (nothing when there is none); "moreform" / "moreform2" push the sign-up form of kind 4, value
// 5, which calls formReturn on success and on cancel; "parents" pushes the "parents" page
// without transition; any other name is Application::buttonPressed of "main:menubutton" (or of
// "navigation:back" for "backhome").

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "source/shell/KivoLayer.h"
#include "source/signup/InfoPage.h"
#include "source/signup/ZYWebView.h"
#include "source/widgets/KivoButtonDelegate.h"

class KivoButton;

class PreschoolInfoCat : public KivoLayer, public KivoButtonDelegate {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kBackgroundTag = 10, kBackTag = 20, kSignupTag = 30, kParentsTag = 31;
  static constexpr float kBackSeconds = 0.4f;
  static constexpr int kFormKind = 4, kFormValue = 5;
  static constexpr const char* kRegisteredKey = "isRegistered";

  // A scene holding a new page for `page` (z 0, tag 1); the caller pushes it.
  static engine::Scene* scene(const std::string& page);
  static PreschoolInfoCat* create(const std::string& page);
  using KivoLayer::init;
  bool init(const std::string& page);
  const char* className() const override { return "PreschoolInfoCat"; }

  // Rebuilds the native page and, when the page is on top with no transition running, shows
  // the web view afresh.
  virtual void reconstruct();
  bool haveWillFinish() override { return true; }
  // Removes the web view.
  void willFinish() override;
  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  virtual void resetModal() {}
  // The sign-up form's call-back, on success and on cancel.
  virtual void formReturn();

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;

  const std::string& getPageName() const { return page_; }
  // Whether the page may show the web view now: entered, its transition over, on top.
  bool canShowWebView() const;
  // What the last rebuild that showed the web view gave it.
  const signup::WebViewRect& getWebViewRect() const { return rect_; }
  const std::string& getAddress() const { return address_; }
  KivoButton* getButton(int tag) const;

  // The application's one web view, made by the first rebuild and kept.
  static ZYWebView* getWebView() { return m_webView.get(); }

 private:
  void removeWebView();

  std::string page_;
  bool entered_ = false;
  signup::WebViewRect rect_;
  std::string address_;
  static engine::RefPtr<ZYWebView> m_webView;
};
