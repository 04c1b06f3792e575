/*
 * Gives the reload call an empty body, so calling it changes nothing.
 */
#include "source/content/ReloadResources.h"

void ReloadResources::reloadResources() {}
