#include "source/shell/KivoLayer.h"

KivoLayer* KivoLayer::create() { return engine::createAutoreleased<KivoLayer>(); }
