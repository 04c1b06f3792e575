#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/shell/CollegeMenu.h"

using namespace engine;

CollegeMenu* Application::getMenu() { return dynamic_cast<CollegeMenu*>(Director::instance().getNotificationNode()); }

void Application::buttonPressed(const std::string& sceneName, const std::string& elementName, Touch*, Node*) {
  playClick();
  log("button pressed %s %s", sceneName.c_str(), elementName.c_str());
  const std::string command = KivoDesigner::getPressSelector(sceneName, elementName);
  stopSound();
  (void)command;
}
