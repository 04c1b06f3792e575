#pragma once
// Page sync: a node that is never added to a scene. It enters itself so that its actions run,
// and a moment after it is made asks the page hooks for the pages it keeps fresh. The hooks
// fetch nothing yet; the node is held until its sequence has run, then let go.

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class HttpClient;
struct HttpResponse;
}  // namespace engine

class AppWake : public engine::Node {
 public:
  static AppWake* create();
  bool init() override;
  const char* className() const override { return "AppWake"; }

  virtual void runSync();
  // The information-page address for `page` on the content service; `file` is not part of it.
  static std::string getAppDataUrl(const std::string& page, const std::string& file);
  virtual void getAppDataCache(const std::string& page, const std::string& file);
  virtual void onDownload(engine::HttpClient* client, const engine::HttpResponse& response);
};
