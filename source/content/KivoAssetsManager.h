#pragma once
// The content package updater, and the thin progress bar it shows on the director's overlay.
//
// Two phases: a check that finds a new version code downloads the package and remembers the
// code as downloaded; a later check that finds the same code unpacks that package into
// "package/" of the storage path (the writable directory), which then goes first in the search
// order. A package counts only once it is verified: the download goes to a ".part" file that
// becomes the package after its length, size and SHA-256 (when the answer gives them) and its
// archive are checked; the unpack goes to a staging folder that replaces the tree in place in
// one rename. Downloads run in the HTTP client, checks and unpacking on a worker thread (one
// at a time); the settings, the bar, the search order and the reload stay on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "source/content/PackageFiles.h"
#include "source/content/VersionAnswer.h"

class KivoAssetsManager : public engine::LayerColor {
 public:
  static constexpr int kTag = 777;
  static constexpr int kZOrder = 800;
  static constexpr const char* kCurrentVersionKey = "current-version-code";
  static constexpr const char* kDownloadedVersionKey = "downloaded-version-code";

  // Transfer limits of the package download; tests shorten them.
  struct Limits {
    long connectMs = 10000;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
  };
  static Limits& limits();

  static KivoAssetsManager* create(const std::string& packageUrl, const std::string& versionFileUrl);
  bool init(const std::string& packageUrl, const std::string& versionFileUrl);
  ~KivoAssetsManager() override;
  const char* className() const override { return "KivoAssetsManager"; }
  // Leaving the overlay cancels the check, the download and the unpack in flight.
  void onExit() override;

  // Checks when both addresses are set and the package address names a ".zip".
  virtual void update();
  // Sends the version request; true when it went out.
  virtual bool checkUpdate();
  void onUpdateCheckComplete(const engine::HttpResponse& response);
  // Starts the package download; true when it went out.
  bool downLoad();
  // The bar follows the received share of the expected bytes; hidden from 0.98 on.
  void progress(std::int64_t received, std::int64_t expected);
  // Starts checking and unpacking the downloaded package; true when it started.
  bool unPackFiles();
  // Extracts `zipPath` into a new staging folder of `storagePath`, every entry checked; off the
  // main thread.
  static content::UnpackResult uncompress(const std::string& zipPath, const std::string& storagePath,
                                          const std::atomic<bool>* cancel);
  // Puts "package/" of the storage path first in the search order (once).
  void setSearchPath();
  // One folder, 0700; true when it was made or already is a folder.
  static bool createDirectory(const std::string& path);

  const std::string& getPackageUrl() const { return packageUrl_; }
  void setPackageUrl(const std::string& url) { packageUrl_ = url; }
  const std::string& getVersionFileUrl() const { return versionFileUrl_; }
  void setVersionFileUrl(const std::string& url) { versionFileUrl_ = url; }
  const std::string& getStoragePath() const { return storagePath_; }
  void setStoragePath(const std::string& path);
  // The stored "current-version-code".
  std::string getVersion() const;
  void deleteVersion();
  // A request or a worker job is under way.
  bool busy() const;

  // The bar of the updater last made, and its full width; null and 0 once that updater goes.
  static engine::LayerColor* bar() { return bar_; }
  static float fullWidth() { return fullWidth_; }

 private:
  struct Job;
  void cancelWork();
  void onDownloadComplete(const engine::HttpResponse& response);
  void failDownload(const std::string& why);
  void finishUnpack(bool ok, const std::string& stagingDir, const std::string& error);
  void runOnWorker(std::function<void(Job&)> work, std::function<void(Job&)> done);
  void healSettings();
  std::string tempPackage() const;

  std::string storagePath_, packageUrl_, versionFileUrl_, version_;
  content::VersionAnswer expected_;  // the check line of the last answer
  engine::HttpClient::Id request_ = 0;
  std::shared_ptr<Job> job_;

  static engine::LayerColor* bar_;
  static float fullWidth_;
};
