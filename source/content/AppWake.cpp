#include "source/content/AppWake.h"

#include "engine/actions/Actions.h"
#include "source/content/ContentRequests.h"
#include "source/shell/ServiceSettings.h"

using namespace engine;

AppWake* AppWake::create() { return createAutoreleased<AppWake>(); }

bool AppWake::init() {
  if (!Node::init()) return false;
  onEnter();
  // Nothing else holds a node outside the scene tree: it keeps itself until its sequence ends,
  // then goes back to the pool, which frees it after the frame's actions have run.
  retain();
  runAction(Sequence::create(DelayTime::create(0.001f), CallFunc::create([this] {
    runSync();
    onExit();
    autorelease();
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
