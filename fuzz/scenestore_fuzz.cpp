// The scene-store lookups over an arbitrary scene file: content packages bring their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Plist.h"
#include "engine/io/PlistValue.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/layout/KivoDesignerDimensions.h"
#include "source/shell/Application.h"

using namespace engine;

namespace {
// Only a negative rectangle size traps. NaN passes, since both comparisons are then false, and the
// discarded results serve just to exercise the calls.
void lookups(const std::string& scene, const std::vector<std::string>& elements) {
  for (const std::string& e : elements) {
    Size s = KivoDesigner::getNodeSize(scene, e);
    Rect r = KivoDesigner::getNodeSprite9Rect(scene, e);
    if (r.size.width < 0 || r.size.height < 0) __builtin_trap();
    (void)s;
    (void)KivoDesigner::getPressSelector(scene, e);
    RefPtr<KivoDesignerDimensions> d = KivoDesigner::getNodeDimensions(nullptr, scene, e);
    (void)d->isStretched();
    (void)d->getScale();
    d->setContentSize(Size(120, 48), true);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runs once before the first input, so the empty sink drops log lines for the whole run.
  setLogSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RefPtr<PlistDictionary> root = readPlistDictionary(data, size);
  if (!root) return 0;
  // One parsed dictionary fills both arguments, so the input controls both.
  KivoDesigner::setDictionaries(root.get(), root.get());
  // These globals outlive an input, so each pass sets them all before any lookup: 960x640 (ratio
  // 1.5), then 1024x600 (about 1.71).
  for (bool wide : {false, true}) {
    Application::isWideScreen = wide;
    Application::kivoEngineIsTablet = wide ? 1 : 0;
    Director::instance().setFrameSize(wide ? Size(1024, 600) : Size(960, 640));
    Application::designSize = Size(2048, 1536);
    for (const std::string& scene : root->allKeys()) {
      // These three names are tried even when the scene has no tables; a key found in several
      // tables is repeated.
      std::vector<std::string> elements{"", "*", "x"};
      if (PlistDictionary* dict = root->dictionaryForKey(scene))
        for (const char* table : {"Positions", "Sizes", "Sizes9", "Style"})
          if (PlistDictionary* t = dict->dictionaryForKey(table))
            for (const std::string& k : t->allKeys()) elements.push_back(k);
      lookups(scene, elements);
      // Reuses the plain scene's element names under the suffixed name, whether or not the file
      // has that key.
      lookups(scene + "#wide", elements);
    }
  }
  KivoDesigner::reset();
  // No main loop runs here, so autoreleased objects would otherwise pile up across inputs.
  AutoreleasePool::current().drain();
  return 0;
}
