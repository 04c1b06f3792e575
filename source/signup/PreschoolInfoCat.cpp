/*
 * Shows an information page as a web view with engine buttons around it. reconstruct() does the
 * building and may run several times: on enter it makes only the background and buttons, and once
 * the transition has finished it runs again and shows the web view too. The web view is one static
 * object shared by the pages of this class and is not a child of the layer, so it has to be taken
 * down explicitly before a button acts and when the page exits. entered_ marks the time in which
 * it may be shown.
 */
#include "source/signup/PreschoolInfoCat.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Transitions.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "source/content/AppWake.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoDirector.h"
#include "source/signup/KivoForms.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoSpriteNode.h"

using namespace engine;

RefPtr<ZYWebView> PreschoolInfoCat::m_webView;

Scene* PreschoolInfoCat::scene(const std::string& page) { return KivoLayer::sceneWith(create(page), kLayerTag); }

PreschoolInfoCat* PreschoolInfoCat::create(const std::string& page) {
  return createAutoreleased<PreschoolInfoCat>(page);
}

bool PreschoolInfoCat::init(const std::string& page) {
  if (!KivoLayer::init()) return false;
  page_ = page;
  return true;
}

// entered_ alone is not enough: the page's parent must also be the current scene, since formReturn
// can ask for a rebuild at a time the page does not choose.
bool PreschoolInfoCat::canShowWebView() const {
  return entered_ && getParent() && KivoDirector::currentScene() == getParent();
}

KivoButton* PreschoolInfoCat::getButton(int tag) const { return dynamic_cast<KivoButton*>(getChildByTag(tag)); }

void PreschoolInfoCat::reconstruct() {
  // Starting from an empty layer keeps repeated calls from doubling the buttons.
  removeAllChildren();
  if (KivoSpriteNode* bg = KivoSpriteNode::create(this, "main:bg", "bg.jpg", true)) addChild(bg, 0, kBackgroundTag);
  const auto button = [this](const char* scene, const char* element, int tag) {
    if (KivoButton* b = KivoButton::create(this, scene, element)) {
      b->setDelegate(this);
      addChild(b, 1, tag);
    }
  };
  button("navigation:back", "back", kBackTag);
  if (!m_webView) m_webView = ZYWebView::create();
  if (signup::isRegistrationPage(page_)) {
    // A stored value of 1 hides the sign-up button. The two element names differ only in layout,
    // as touchFinished treats them alike.
    if (UserDefault::instance().getIntegerForKey(kRegisteredKey) != 1)
      button("main:menubutton", page_ == "parents" ? "moreform2" : "moreform", kSignupTag);
    button("main:menubutton", "parents", kParentsTag);
  }
  // Everything above is built even when the web view has to wait, so the page can be left through
  // its back button.
  if (!canShowWebView()) return;
  const Size frame = Director::instance().getFrameSize();
  rect_ = signup::webViewRect(Application::kivoEngineIsTablet != 0, page_, frame.width, frame.height);
  // The shared web view may still be showing an earlier address or rectangle, so it is removed
  // before being shown again.
  removeWebView();
  const std::string writable = FileUtils::instance().getWritablePath();
  // The content updater unpacks its packages under the writable directory, its storage path.
  address_ = signup::infoPageAddress(page_, writable, writable);
  AppWake::create();
  engine::log("info page %s: web view at %d,%d %dx%d", page_.c_str(), rect_.x, rect_.y, rect_.width, rect_.height);
  if (m_webView) m_webView->showWebView(address_, rect_.x, rect_.y, rect_.width, rect_.height);
}

void PreschoolInfoCat::removeWebView() {
  if (!m_webView) m_webView = ZYWebView::create();
  if (m_webView) m_webView->removeWebView();
}

void PreschoolInfoCat::willFinish() { removeWebView(); }

void PreschoolInfoCat::touchFinished(const std::string& name, Touch* touch, Event*) {
  removeWebView();
  if (name == "back" || name == "qback") {
    if (Scene* previous = KivoDirector::previousScene())
      KivoDirector::popScene(TransitionPageTurn::create(kBackSeconds, previous, true));
  } else if (name == "moreform" || name == "moreform2") {
    // The form may outlive the page (a call-back run after the page went); the handle tells.
    WeakPtr<PreschoolInfoCat> self(this);
    const auto back = [self] {
      if (PreschoolInfoCat* page = self.get()) page->formReturn();
    };
    // Both call-backs are the same, so whichever one the form runs, the page is rebuilt.
    Application::pushNavigationScene(
        KivoForms::scene(kFormKind, kFormValue, CallFunc::create(back), CallFunc::create(back)),
        Application::NavigationTransition::None);
  } else if (name == "parents") {
    // Pushes a second layer of this same class, which takes over the shared web view.
    Application::pushNavigationScene(scene("parents"), Application::NavigationTransition::None);
  } else {
    Application::buttonPressed(name == "backhome" ? "navigation:back" : "main:menubutton", name, touch, this);
  }
}

// Rebuilding also reads the registration value again, so the sign-up button disappears if it
// became 1 in the meantime.
void PreschoolInfoCat::formReturn() { reconstruct(); }

void PreschoolInfoCat::onEnter() {
  KivoLayer::onEnter();
  // A page entering through a transition shows its native part meanwhile.
  if (getChildrenCount() == 0) reconstruct();
  if (CollegeMenu* menu = Application::getMenu()) menu->switchView(false);
}

void PreschoolInfoCat::onEnterTransitionDidFinish() {
  KivoLayer::onEnterTransitionDidFinish();
  // Must be set before reconstruct(), which would otherwise stop short of the web view.
  entered_ = true;
  reconstruct();
}

void PreschoolInfoCat::onExitTransitionDidStart() {
  // Cleared as soon as the exit transition starts, so a rebuild during it cannot bring the web
  // view back over the next scene.
  entered_ = false;
  KivoLayer::onExitTransitionDidStart();
}

void PreschoolInfoCat::onExit() {
  entered_ = false;
  removeWebView();
  KivoLayer::onExit();
}
