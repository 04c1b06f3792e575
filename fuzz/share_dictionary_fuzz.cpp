// The share dictionary is a content file, which a content package may replace: any bytes.
// Read as "Share.plist", the three shares either all go out with the file's texts (a missing or
// non-text value as "") or all stay home; a picture is attached only from inside the content.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/platform/RecordingPlatformBridge.h"
#include "engine/scene/Director.h"
#include "source/share/ShareMe.h"

using namespace engine;

namespace {

std::string root;  // the temporary resource root, with a trailing "/"

void removeRoot() {
  std::error_code ignored;
  if (!root.empty()) std::filesystem::remove_all(root, ignored);
}

bool setUp() {
  setLogSink([](const std::string&) {});
  char tmpl[] = "/tmp/lumaret-share-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  root = std::string(tmpl) + "/";
  std::atexit(removeRoot);
  ::mkdir((root + "universal").c_str(), 0700);
  ::mkdir((root + "universal/folder").c_str(), 0700);
  // Names a dictionary may give: a picture of the content, a folder, a file above the content.
  std::ofstream(root + "universal/pic.png") << "picture";
  std::ofstream(root + "x") << "outside";
  FileUtils::instance().setResourceRoot(root);
  FileUtils::instance().setSearchPaths({"universal"});
  static RecordingPlatformBridge bridge;
  PlatformBridge::setShared(&bridge);
  return true;
}

// What the shares must have read under `key`.
std::string expectedText(const PlistDictionary* dict, const char* key) {
  const PlistValue* value = dict ? dict->objectForKey(key) : nullptr;
  const PlistString* text = value ? value->as<PlistString>() : nullptr;
  return text ? text->value() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  if (!ready) __builtin_trap();
  auto& bridge = static_cast<RecordingPlatformBridge&>(PlatformBridge::shared());
  RecordingSocialPlugin& social = bridge.recordingSocial();
  bridge.clearCalls();
  social.clearCalls();

  std::ofstream(root + "universal/Share.plist", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  const RefPtr<PlistValue> parsed = parsePlist(data, size);
  const PlistDictionary* dict = parsed ? parsed->as<PlistDictionary>() : nullptr;

  for (int target : {ShareMe::kFacebook, ShareMe::kTwitter, ShareMe::kMail}) ShareMe::operationShareOn(target);

  const auto& calls = social.calls();
  if (!dict) {
    if (!calls.empty() || !bridge.calls().empty() || ShareMe::social) __builtin_trap();
  } else {
    if (calls.size() != 4 || bridge.count(RecordingPlatformBridge::Op::MessageBox) != 1) __builtin_trap();
    const WallPost& post = calls[1].post;
    if (post.heading != expectedText(dict, "Facebook-Heading") ||
        post.caption != expectedText(dict, "Facebook-Caption") ||
        post.message != expectedText(dict, "Facebook-Message") ||
        post.description != expectedText(dict, "Facebook-Description") ||
        post.badgeIconUrl != expectedText(dict, "Facebook-BadgeIcon") ||
        post.linkUrl != expectedText(dict, "Facebook-DeepLinkUrl"))
      __builtin_trap();
    if (calls[2].message != expectedText(dict, "Tweet-Message")) __builtin_trap();
    // The only files the search paths find are the picture and the dictionary itself.
    const std::string name = expectedText(dict, "Tweet-Image");
    const bool findable = name == "pic.png" || name == "Share.plist";
    const std::string& picture = calls[2].picturePath;
    if (picture != (findable ? root + "universal/" + name : std::string())) __builtin_trap();
    if (calls[3].subject != expectedText(dict, "Mail-Subject") ||
        calls[3].htmlBody != expectedText(dict, "Mail-Html") || !calls[3].recipients.empty())
      __builtin_trap();
  }

  // Every request answers, so nothing piles up from one input to the next.
  while (social.answerNext({SocialStatus::Failed, "fuzz"})) {
  }
  Director::instance().mainLoop(0);
  return 0;
}
