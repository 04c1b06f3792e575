/*
 * Starts the refresh of the application's content: a package manager is hung on the menu as a
 * child node, while the page sync runs in a node of its own.
 */
#include "engine/base/Log.h"
#include "source/content/AppWake.h"
#include "source/content/ContentRequests.h"
#include "source/content/KivoAssetsManager.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"
#include "source/shell/ServiceSettings.h"

void Application::getAppDatabase() {
  CollegeMenu* menu = getMenu();
  if (!menu) return;
  const content::DeviceValues values = content::currentDeviceValues();
  const std::string& base = ServiceSettings::contentAddress();
  const std::string versionUrl = content::versionAddress(base, values);
  const std::string packageUrl = content::packageAddress(base, values);
  engine::log("version: %s", versionUrl.c_str());
  // The old manager goes first: leaving the scene cancels its transfer and worker, which use the
  // same storage files.
  if (engine::Node* previous = menu->getChildByTag(KivoAssetsManager::kTag)) menu->removeChild(previous, true);
  KivoAssetsManager* manager = KivoAssetsManager::create(packageUrl, versionUrl);
  if (!manager) return;
  manager->update();
  menu->addChild(manager, KivoAssetsManager::kZOrder, KivoAssetsManager::kTag);
}

void Application::runSync() { AppWake::create(); }

void Application::ping() {}
