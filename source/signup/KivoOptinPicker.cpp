/*
 * Turns the list picker into a multiple choice whose state lives in the row layers themselves: a
 * row's opacity is its on or off flag, and no separate list of choices is kept. The base class
 * calls decorateRow and afterRows while building, which add the shadows and the "ok" button. Each
 * tap reports one change to the delegate at once, so "ok" only signals the end and carries no
 * choices.
 */
#include "source/signup/KivoOptinPicker.h"

#include "source/layout/KivoDesigner.h"
#include "source/widgets/KivoButton.h"
#include "source/widgets/KivoLabelNode.h"

using namespace engine;

KivoOptinPicker* KivoOptinPicker::create() { return createAutoreleased<KivoOptinPicker>(); }

bool KivoOptinPicker::init() { return initWithList(kTitle, optins(), 2.3); }

std::vector<std::string> KivoOptinPicker::optins() {
  std::vector<std::string> out;
  const PlistDictionary* root = KivoDesigner::scene();
  const PlistArray* list = root ? root->objectForKey<PlistArray>(kListKey) : nullptr;
  if (!list) return out;
  // Skipped entries do not use up an index: a text, a number and a text give rows 0 and 1, so the
  // last one is reported as "optin1".
  for (std::size_t i = 0; i < list->count(); ++i)
    if (const PlistString* text = list->objectAtIndex<PlistString>(i)) out.push_back(text->value());
  return out;
}

std::string KivoOptinPicker::kindOf(int index) { return "optin" + std::to_string(index); }

void KivoOptinPicker::decorateRow(LayerColor* row, int) {
  const Size size = row->getContentSize();
  if (LayerColor* shadow = LayerColor::create(kRowColour, size.width, size.height)) {
    shadow->setPosition(Vec2(-2, 2));
    shadow->setOpacity(kOffOpacity);
    row->addChild(shadow, 0, kShadowTag);
  }
  row->setOpacity(kOffOpacity);
}

void KivoOptinPicker::afterRows(float y) {
  ok_ = KivoButton::create(list_.get(), "forms", "ok");
  // A missing button does not make init fail; the rows still work without it.
  if (!ok_) return;
  ok_->setDelegate(this);
  ok_->setPosition(Vec2(ok_->getPosition().x, float(y - 0.5 * double(rowUnit_))));
  list_->addChild(ok_.get());
}

bool KivoOptinPicker::isRowOn(int index) const {
  const LayerColor* row = getRow(index);
  return row && row->getOpacity() == kOnOpacity;
}

void KivoOptinPicker::rowChosen(int index) {
  // The row and its shadow are held through the delegate call, because their opacity is set after
  // it, when the list may already have let them go.
  RefPtr<LayerColor> row(getRow(index));
  if (!row) return;
  Node* shadow = row->getChildByTag(kShadowTag);
  RefPtr<Node> keepShadow(shadow);
  // Copies: the delegate may remove the picker, and its rows, while it is being told.
  const std::string kind = kindOf(index), value = entries_[std::size_t(index)];
  const bool wasOn = row->getOpacity() == kOnOpacity;
  if (wasOn) {
    delegate_->deselectedOption(kind.c_str(), value.c_str());
  } else {
    delegate_->selectedOption(kind.c_str(), value.c_str());
  }
  const uint8_t opacity = wasOn ? kOffOpacity : kOnOpacity;
  row->setOpacity(opacity);
  if (shadow) shadow->setOpacity(opacity);
}

void KivoOptinPicker::touchFinished(const std::string& name, Touch*, Event*) {
  if (name != "ok" || !delegate_) return;
  RefPtr<KivoOptinPicker> keep(this);
  const std::string kind = kEndKind, value;
  delegate_->selectedOption(kind.c_str(), value.c_str());
  // delegate_ is read again because the call above may have cleared it.
  if (KivoDeptPickerDelegate* d = delegate_) d->removePicker();
}
