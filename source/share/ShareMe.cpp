/*
 * Sends shares through the platform's social plug-in and, as a layer, listens to that plug-in
 * while on stage. operationShareOn is static and needs no layer: it has the class-level dictionary
 * read first, and the text look-ups then draw on it. A look-up before a successful reading
 * therefore yields empty texts. The answers to a share reach the log through call-backs that hold
 * no layer, so they do not depend on the page still being there.
 */
#include "source/share/ShareMe.h"

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Sprite.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/KivoLayer.h"

using namespace engine;

engine::RefPtr<engine::PlistDictionary> ShareMe::social;

namespace {

const char* statusName(SocialStatus status) {
  switch (status) {
    case SocialStatus::Done:
      return "done";
    case SocialStatus::Cancelled:
      return "cancelled";
    case SocialStatus::Failed:
      return "failed";
    case SocialStatus::NotAvailable:
      return "not available";
  }
  // Reached by a value outside the four cases, so the log line still gets a text.
  return "unknown";
}

// The plug-in's answer only reaches the log: the user has seen the platform's own screen.
SocialCallback logAnswer(const char* what) {
  // Captures the bare pointer, not a copy, so `what` must outlive the call-back; the callers here
  // pass string literals.
  return [what](const SocialAnswer& answer) {
    log("share: %s %s (%s)", what, statusName(answer.status), answer.detail.c_str());
  };
}

// A name that stays inside the search folders: no folder part, not "." or "..".
bool isBareFileName(const std::string& name) {
  // The explicit length 3 keeps the NUL in the refused set, which would otherwise end after the
  // backslash. "pic.png" passes, "a/pic.png" does not.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

Scene* ShareMe::scene() { return KivoLayer::sceneWith(create(), kLayerTag); }

ShareMe* ShareMe::create() { return createAutoreleased<ShareMe>(); }

bool ShareMe::init() { return Layer::init(); }

void ShareMe::onEnter() {
  Layer::onEnter();
  if (CollegeMenu* menu = Application::getMenu()) menu->switchView(false);
  PlatformBridge::shared().social().setEventListener(this);
}

void ShareMe::onExit() {
  // Withdrawn before the base class leaves the stage, so the plug-in does not keep a pointer to a
  // layer that may soon be released.
  PlatformBridge::shared().social().removeEventListener(this);
  Layer::onExit();
}

// --- the shares ---------------------------------------------------------------------------------

bool ShareMe::readSocial() {
  // Cleared first, so a failed reading cannot leave an earlier share's texts in place.
  social = nullptr;
  const std::string path = FileUtils::instance().fullPathForFilename(kShareFile);
  std::vector<uint8_t> bytes;
  if (path.empty() || !FileUtils::readFile(path, bytes)) {
    log("share: no %s to share from; nothing shared", kShareFile);
    return false;
  }
  RefPtr<PlistValue> root = parsePlist(bytes.data(), bytes.size());
  if (!root || !root->is<PlistDictionary>()) {
    log("share: %s holds no dictionary; nothing shared", kShareFile);
    return false;
  }
  social = root->as<PlistDictionary>();
  return true;
}

std::string ShareMe::socialText(const std::string& key) {
  if (!social) return {};
  const PlistValue* value = social->objectForKey(key);
  const PlistString* text = value ? value->as<PlistString>() : nullptr;
  return text ? text->value() : std::string();
}

std::string ShareMe::tweetPicture() {
  const std::string name = socialText("Tweet-Image");
  // An absent or empty name attaches nothing silently; the log line below is for a name that was
  // given but cannot be used.
  if (name.empty()) return {};
  if (isBareFileName(name)) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(name);
    if (!path.empty() && files.isFileExist(path)) return path;
  }
  log("share: the tweet picture is not a file of the content; tweeting without it");
  return {};
}

void ShareMe::operationShareOn(int target) {
  // Refused before readSocial, so an unknown target leaves `social` as it was.
  if (target != kFacebook && target != kTwitter && target != kMail) return;
  if (!readSocial()) return;
  PlatformBridge& bridge = PlatformBridge::shared();
  SocialPlugin& plugin = bridge.social();
  switch (target) {
    case kFacebook: {
      // The post below is issued whatever the log-in answers, since that answer is just logged.
      plugin.logIn(true, logAnswer("facebook log-in"));
      WallPost post;
      post.heading = socialText("Facebook-Heading");
      post.caption = socialText("Facebook-Caption");
      post.message = socialText("Facebook-Message");
      post.description = socialText("Facebook-Description");
      post.badgeIconUrl = socialText("Facebook-BadgeIcon");
      post.linkUrl = socialText("Facebook-DeepLinkUrl");
      plugin.postOnWall(post, logAnswer("facebook post"));
      bridge.showMessageBox(kThanksTitle, kThanksText);
      break;
    }
    case kTwitter:
      plugin.tweet(socialText("Tweet-Message"), tweetPicture(), logAnswer("tweet"));
      break;
    case kMail:
      plugin.sendEmail(socialText("Mail-Subject"), socialText("Mail-Html"), {}, logAnswer("e-mail"));
      break;
  }
}

// --- the page's answers -------------------------------------------------------------------------

void ShareMe::touchFinished(const std::string&, Touch*, Event*) {}
void ShareMe::fbSessionCallback(int) {}
void ShareMe::fbMessageCallback(int, const std::string&) {}
void ShareMe::fbPageLikeCallback(int) {}
void ShareMe::fbSendRequestCallback(int) {}
void ShareMe::fbIncomingRequestCallback(int) {}

void ShareMe::fbUserPhotoCallback(const std::string& path) {
  Sprite* photo = PlatformBridge::shared().social().spriteFromPhoto(path);
  if (!photo) return;
  // Puts a corner of the photo, not its middle, on the layer's centre point: (1024, 768) for a
  // 2048 x 1536 layer.
  photo->setAnchorPoint({0.0f, 1.0f});
  const Size& size = getContentSize();
  photo->setPosition({size.width * 0.5f, size.height * 0.5f});
  addChild(photo);
}

void ShareMe::fbPostPhotoCallback(int code, const std::string& text) {
  // The fixed text takes 16 characters and a 32-bit code at most 11, so 48 bytes hold it with its
  // terminator.
  char title[48];
  std::snprintf(title, sizeof title, "Response Code = %d", code);
  PlatformBridge::shared().showMessageBox(title, text);
}
