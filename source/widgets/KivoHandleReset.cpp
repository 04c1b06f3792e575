/*
 * Puts a confirmation alert on a scene's main layer and, once confirmed, overwrites the stored
 * course progress. Creating the object only opens the alert with its two callbacks; the settings
 * change when the alert calls resetModal, which then refreshes the home screen.
 */
#include "source/widgets/KivoHandleReset.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "source/shell/Application.h"
#include "source/widgets/JACModalAlert.h"

using engine::UserDefault;

KivoHandleReset* KivoHandleReset::create(engine::Scene* scene) {
  return engine::createAutoreleased<KivoHandleReset>(scene);
}

bool KivoHandleReset::init(engine::Scene* scene) {
  if (!Layer::init()) return false;
  engine::Node* main = scene ? scene->getChildByTag(kMainLayerTag) : nullptr;
  if (!main) {
    engine::log("KivoHandleReset: no main layer (tag 100) to open the reset dialog on");
    return false;
  }
  return JACModalAlert::PopupOnLayer(main, kMessage, kConfirm, kCancel, this,
                                     jacSelector(&KivoHandleReset::resetModal), this,
                                     jacSelector(&KivoHandleReset::doNothing)) != nullptr;
}

void KivoHandleReset::resetModal() {
  {
    // About 250 settings: one write of the file, not one each.
    UserDefault::Batch batch;
    UserDefault& store = UserDefault::instance();
    store.setIntegerForKey(Application::chapterKey(), 0);
    const engine::PlistDictionary* db = Application::db.get();
    for (int i = 1; i <= kLastChapter; ++i) {
      store.setIntegerForKey(Application::chapterCurrentKey(i), 0);
      store.setIntegerForKey(Application::chapterScoreKey(i), 0);
      const engine::PlistArray* questions = db ? db->arrayForKey("chapter" + std::to_string(i)) : nullptr;
      // Chapters count from 1 but questions from 0. Without a database, or without an entry for
      // this chapter, questions is null and the loop does not run, so only the two chapter keys
      // are cleared.
      for (std::size_t q = 0; questions && q < questions->count(); ++q)
        store.setIntegerForKey(Application::questionKey(i, int(q)), 0);
    }
    store.setIntegerForKey(kMascotGenderKey, -1);
  }
  // The inner block has ended the batch by now, so the refresh follows the grouped write.
  Application::refreshHome();
}
