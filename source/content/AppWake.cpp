#include "source/content/AppWake.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "source/content/ContentRequests.h"
#include "source/shell/ServiceSettings.h"

using namespace engine;

namespace {
// The wakes still waiting for their sync: nothing else holds a node outside the scene tree.
// Never destroyed, so that no wake outlives the engine at exit.
std::vector<RefPtr<AppWake>>& syncing() {
  static auto* list = new std::vector<RefPtr<AppWake>>();
  return *list;
}
}  // namespace

AppWake* AppWake::create() { return createAutoreleased<AppWake>(); }

bool AppWake::init() {
  if (!Node::init()) return false;
  onEnter();
  syncing().emplace_back(this);
  runAction(Sequence::create(DelayTime::create(0.001f), CallFunc::create([this] {
    runSync();
    onExit();
    // Freed by the pool after the frame's actions have run, not inside its own action.
    retain();
    autorelease();
    std::erase_if(syncing(), [this](const RefPtr<AppWake>& w) { return w.get() == this; });
  })));
  return true;
}

void AppWake::runSync() {
  getAppDataCache("info", "info.html");
  getAppDataCache("catalog", "catalog.html");
}

std::string AppWake::getAppDataUrl(const std::string& page, const std::string&) {
  return content::pageAddress(ServiceSettings::contentAddress(), content::currentDeviceValues(), page);
}

void AppWake::getAppDataCache(const std::string&, const std::string&) {}

void AppWake::onDownload(HttpClient*, const HttpResponse&) {}
