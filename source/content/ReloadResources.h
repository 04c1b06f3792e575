#pragma once
// Drops what was cached from the resource folders after new content arrived, so that the next
// screens load the new files. The content updater's caches come with it; nothing is cached yet.

class ReloadResources {
 public:
  static void reloadResources();
};
