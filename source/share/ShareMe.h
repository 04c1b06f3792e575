#pragma once
// The share page and the shares. The page is an empty layer: on enter it hides the menu
// overlay's keyboard (switchView(false)) and takes the social plug-in's events, which it gives
// up on exit; of those only a posted photo's answer (a message box titled "Response Code = N")
// and the user's photo (shown at the centre, anchor (0, 1)) do anything.
//
// A share reads the texts afresh from "Share.plist" (through the search paths) into
// ShareMe::social: without the file, or with one that does not parse or has no dictionary at
// its root, nothing is shared (one log line). A key that is missing or holds no text reads "".
// Facebook signs in, posts the six texts and shows the thank-you box at once, before the post
// answers (so also when it fails); Twitter tweets "Tweet-Message" with "Tweet-Image" attached
// when that is a bare file name the search paths find (its full path is passed; any other
// value attaches nothing, one log line); e-mail sends "Mail-Subject" and "Mail-Html" to no one
// (the user picks the recipients).

#include <string>

#include "engine/base/Ref.h"
#include "engine/io/PlistValue.h"
#include "engine/platform/SocialPlugin.h"
#include "engine/scene/Scene.h"
#include "source/widgets/KivoButtonDelegate.h"

class ShareMe : public engine::Layer, public KivoButtonDelegate, public engine::SocialEventListener {
 public:
  static constexpr int kLayerTag = 1;  // in its scene
  static constexpr int kFacebook = 1, kTwitter = 2, kMail = 3;
  static constexpr const char* kShareFile = "Share.plist";
  static constexpr const char* kThanksTitle = "Partagé sur Facebook.";
  static constexpr const char* kThanksText = "Merci beaucoup !";

  // The texts of the last share; null when the last reading found none.
  static engine::RefPtr<engine::PlistDictionary> social;

  static engine::Scene* scene();
  static ShareMe* create();
  bool init() override;
  const char* className() const override { return "ShareMe"; }

  // kFacebook, kTwitter or kMail; any other target does nothing.
  static void operationShareOn(int target);
  // The text under `key` in `social`; "" for none.
  static std::string socialText(const std::string& key);

  void onEnter() override;
  void onExit() override;

  void touchFinished(const std::string& name, engine::Touch* touch, engine::Event* event) override;
  void fbSessionCallback(int status) override;
  void fbMessageCallback(int status, const std::string& text) override;
  void fbPageLikeCallback(int status) override;
  void fbUserPhotoCallback(const std::string& path) override;
  void fbSendRequestCallback(int status) override;
  void fbPostPhotoCallback(int code, const std::string& text) override;
  void fbIncomingRequestCallback(int status) override;

 private:
  // Reads kShareFile into `social`; false (one log line, `social` null) when it holds no
  // dictionary.
  static bool readSocial();
  // The full path of the picture named by "Tweet-Image", or "" for none.
  static std::string tweetPicture();
};
