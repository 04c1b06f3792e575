/*
 * Brings the unpacked content package up to the version the service names. The answer to the
 * version request decides the next step: use the tree in place, unpack a package kept earlier, or
 * download a new one, which a later check then unpacks. Transfers answer through callbacks, while
 * verifying and unpacking run on a worker whose results are handled on the main thread; one such
 * step runs at a time. Two settings carry the state from run to run: the code of the tree in place
 * and that of the kept package. Leaving the scene cancels what is under way.
 */
#include "source/content/KivoAssetsManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <utility>

#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "source/shell/Application.h"
#include "source/shell/ServiceSettings.h"

using namespace engine;

// Shared by all managers and not owned: it points to the bar of the manager initialised last, and
// that manager's child list keeps the bar alive. Users compare its parent with themselves first.
LayerColor* KivoAssetsManager::bar_ = nullptr;
float KivoAssetsManager::fullWidth_ = 0;

// One piece of work off the main thread. `owner` is touched on the main thread only; the
// worker reads `cancel` and writes the results, which the main thread reads after the join.
struct KivoAssetsManager::Job {
  // Null once the work is cancelled, which tells a completion still in the queue to do nothing.
  KivoAssetsManager* owner = nullptr;
  std::atomic<bool> cancel{false};
  std::thread thread;
  std::function<void(Job&)> done;
  bool ok = false;
  std::string error, stagingDir;
  // Only when the main thread's queue went away before the worker ended (a torn-down engine).
  ~Job() {
    // Destroying a std::thread that is still joinable would terminate the process.
    if (thread.joinable()) thread.detach();
  }
};

namespace {

// Lets file names be appended directly: "/data" becomes "/data/", a path that ends in a slash
// stays as it is, and an empty one becomes "/".
std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A transfer that broke off has its own error text; one that went through with a bad status gives,
// for example, "HTTP 404".
std::string failureText(const HttpResponse& r) {
  if (!r.transferOk) return r.error;
  return "HTTP " + std::to_string(r.status);
}

// A file that does not exist is no failure, so callers may remove both package files without
// knowing which of them is there.
void removeFile(const std::string& path) {
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) engine::log("cannot remove %s", path.c_str());
}

}  // namespace

KivoAssetsManager::Limits& KivoAssetsManager::limits() {
  static Limits l;
  return l;
}

KivoAssetsManager* KivoAssetsManager::create(const std::string& packageUrl, const std::string& versionFileUrl) {
  KivoAssetsManager* manager = createAutoreleased<KivoAssetsManager>(packageUrl, versionFileUrl);
  if (manager) engine::log("asset man!");
  return manager;
}

bool KivoAssetsManager::init(const std::string& packageUrl, const std::string& versionFileUrl) {
  storagePath_ = withSlash(FileUtils::instance().getWritablePath());
  packageUrl_ = packageUrl;
  versionFileUrl_ = versionFileUrl;
  if (!initWithColor(Color4B(255, 255, 255, 255))) return false;
  setOpacity(0);  // only the bar shows
  const Size win = Director::instance().getWinSize();
  const double w = win.width, h = win.height;
  // In a window of 1000 by 500 the layer is 200 by 25, the full bar 180 wide, and the bar starts 2
  // wide and 5.5 high at (10, 7.5).
  setContentSize(Size(static_cast<float>(w * 0.2), static_cast<float>(h * 0.05)));
  fullWidth_ = static_cast<float>(w * 0.18);
  LayerColor* bar = LayerColor::create(Color4B(255, 255, 255, 255), 2, static_cast<float>(h * 0.011));
  if (!bar) return false;
  bar->setOpacity(200);
  bar->setPosition(static_cast<float>(w * 0.01), static_cast<float>(h * 0.015));
  addChild(bar);
  bar_ = bar;
  return true;
}

KivoAssetsManager::~KivoAssetsManager() {
  cancelWork();
  // A newer manager may have put its own bar here by now; that one must be left alone.
  if (bar_ && bar_->getParent() == this) {
    bar_ = nullptr;
    fullWidth_ = 0;
  }
}

void KivoAssetsManager::onExit() {
  cancelWork();
  LayerColor::onExit();
}

// Runs on leaving the scene and again on destruction; the second call finds nothing left to do. It
// blocks until a running worker has ended.
void KivoAssetsManager::cancelWork() {
  if (request_) {
    if (HttpClient* client = HttpClient::existing()) client->cancel(request_);
    request_ = 0;
  }
  if (job_) {
    // Cleared before the join, so that the completion the worker may already have queued returns
    // without touching this manager.
    job_->owner = nullptr;
    job_->cancel = true;
    if (job_->thread.joinable()) job_->thread.join();
    // After the join the worker's results may be read. A tree it finished unpacking will not be
    // swapped in any more, so it is removed.
    if (!job_->stagingDir.empty()) content::removeTree(job_->stagingDir);
    job_.reset();
    // Balances the begin in runOnWorker; the cancelled completion returns before its own end.
    BackgroundWork::end();
  }
}

bool KivoAssetsManager::busy() const { return request_ != 0 || job_ != nullptr; }

void KivoAssetsManager::setStoragePath(const std::string& path) { storagePath_ = withSlash(path); }

std::string KivoAssetsManager::getVersion() const {
  return UserDefault::instance().getStringForKey(kCurrentVersionKey);
}

void KivoAssetsManager::deleteVersion() { UserDefault::instance().setStringForKey(kCurrentVersionKey, ""); }

std::string KivoAssetsManager::tempPackage() const { return storagePath_ + content::kTempPackageName; }

// Does nothing unless both addresses are set and the package address contains ".zip" somewhere.
void KivoAssetsManager::update() {
  if (versionFileUrl_.empty() || packageUrl_.empty()) return;
  if (packageUrl_.find(".zip") == std::string::npos) return;
  checkUpdate();
}

// The tree "package" names is the truth: a run stopped between the swap and the write of the
// setting (or before the old tree went) is put right here.
void KivoAssetsManager::healSettings() {
  // With no package in place the code becomes empty. If the tree says "7" and the setting "6", the
  // setting becomes "7".
  content::sweepLeftovers(storagePath_);
  const std::string inPlace = content::codeInPlace(storagePath_).value_or("");
  UserDefault& settings = UserDefault::instance();
  if (settings.getStringForKey(kCurrentVersionKey) != inPlace) {
    settings.setStringForKey(kCurrentVersionKey, inPlace);
    settings.flush();
  }
}

// True means that the request is on its way, not that there is an update; the outcome arrives in
// onUpdateCheckComplete.
bool KivoAssetsManager::checkUpdate() {
  if (versionFileUrl_.empty() || busy()) return false;
  healSettings();
  version_.clear();
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = versionFileUrl_;
  request.body = "pass=" + ServiceSettings::pass();
  // The callback holds a reference, so the manager lives at least as long as the client keeps the
  // callback.
  RefPtr<KivoAssetsManager> self(this);
  request_ = HttpClient::shared().send(std::move(request), [self](const HttpResponse& response) {
    // Cleared before the answer is handled, because downLoad and unPackFiles refuse to start while
    // a request counts as running.
    self->request_ = 0;
    self->onUpdateCheckComplete(response);
  });
  if (!request_) {
    engine::log("response failed totally");
    return false;
  }
  return true;
}

void KivoAssetsManager::onUpdateCheckComplete(const HttpResponse& response) {
  if (!response.succeeded()) {
    engine::log("response failed");
    engine::log("error buffer: %s", failureText(response).c_str());
    return;
  }
  content::VersionAnswer answer = content::parseVersionAnswer(response.body);
  if (!answer.ok) {
    engine::log("response failed");
    engine::log("error buffer: %s", answer.error.c_str());
    return;
  }
  // Copied before the answer is moved away. expected_ keeps the announced size and hash for the
  // checks that follow.
  version_ = answer.code;
  expected_ = std::move(answer);
  UserDefault& settings = UserDefault::instance();
  // Answer "8" with "7" in place: if the kept package is also "8" it is unpacked, otherwise "8" is
  // downloaded.
  if (version_ == settings.getStringForKey(kCurrentVersionKey)) {
    setSearchPath();
  } else if (version_ == settings.getStringForKey(kDownloadedVersionKey)) {
    unPackFiles();
  } else {
    downLoad();
  }
}

bool KivoAssetsManager::downLoad() {
  if (busy()) return false;
  const Limits& l = limits();
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = packageUrl_;
  request.body = "pass=" + ServiceSettings::pass();
  // The data arrives under a separate name and gets the final one only after verification, so a
  // broken transfer never passes for a kept package.
  request.outputFile = tempPackage() + ".part";
  request.wantProgress = true;
  request.connectTimeoutMs = l.connectMs;
  request.totalTimeoutMs = 0;  // a large package on a slow line takes long; the speed limit ends a stall
  request.lowSpeedBytesPerSecond = l.lowSpeedBytesPerSecond;
  request.lowSpeedSeconds = l.lowSpeedSeconds;
  request.dnsCacheSeconds = 1;
  // The announced size is also the limit; without one the limit is 2^31 bytes, or 2 GiB.
  request.maxBodyBytes = expected_.size ? static_cast<std::size_t>(*expected_.size) : std::size_t(1) << 31;
  RefPtr<KivoAssetsManager> self(this);
  request_ = HttpClient::shared().send(
      std::move(request),
      [self](const HttpResponse& response) {
        self->request_ = 0;
        self->onDownloadComplete(response);
      },
      [self](std::int64_t now, std::int64_t total) { self->progress(now, total); });
  if (!request_) {
    failDownload("the download did not start");
    return false;
  }
  return true;
}

void KivoAssetsManager::progress(std::int64_t received, std::int64_t expected) {
  // An unknown total would mean dividing by zero, and the bar may belong to another manager by
  // now.
  if (expected <= 0 || !bar_ || bar_->getParent() != this) return;
  const double fraction = static_cast<double>(received) / static_cast<double>(expected);
  // With a full width of 180, 50 of 200 bytes make the bar 45 wide. From 98 percent on it is
  // hidden.
  bar_->setContentSize(Size(static_cast<float>(fullWidth_ * fraction), bar_->getContentSize().height));
  if (fraction >= 0.98) bar_->setOpacity(0);
}

// Clears the files together with the setting, so the next check that finds a new code starts a
// fresh download.
void KivoAssetsManager::failDownload(const std::string& why) {
  engine::log("package download failed: %s", why.c_str());
  removeFile(tempPackage() + ".part");
  removeFile(tempPackage());
  UserDefault& settings = UserDefault::instance();
  settings.setStringForKey(kDownloadedVersionKey, "");
  settings.flush();
}

void KivoAssetsManager::onDownloadComplete(const HttpResponse& response) {
  if (!response.succeeded()) return failDownload(failureText(response));
  // A negative declared length means there is nothing to compare with.
  if (response.declaredLength >= 0 && response.bodyBytes != static_cast<std::uint64_t>(response.declaredLength))
    return failDownload("the package is shorter than announced");
  const auto bytes = static_cast<std::int64_t>(response.bodyBytes);
  // Passing the same number twice gives the fraction 1, which hides the bar even if no earlier
  // report came that far.
  progress(bytes, bytes);
  // Copies for the worker, which must not read the manager's members.
  const std::string part = tempPackage() + ".part", temp = tempPackage();
  const std::optional<std::uint64_t> size = expected_.size;
  const std::optional<std::string> sha = expected_.sha256;
  runOnWorker(
      [part, size, sha](Job& job) { job.ok = content::verifyPackage(part, size, sha, &job.error); },
      [this, part, temp](Job& job) {
        if (!job.ok) return failDownload(job.error);
        // The setting is written after the rename, so it never names a package that is not there
        // yet. A stop between the two costs only another download.
        if (std::rename(part.c_str(), temp.c_str()) != 0) return failDownload("cannot keep the package");
        UserDefault& settings = UserDefault::instance();
        settings.setStringForKey(kDownloadedVersionKey, version_);
        settings.flush();
        engine::log("package downloaded");
      });
}

bool KivoAssetsManager::unPackFiles() {
  if (busy()) return false;
  const std::string temp = tempPackage(), storage = storagePath_;
  const std::optional<std::uint64_t> size = expected_.size;
  const std::optional<std::string> sha = expected_.sha256;
  runOnWorker(
      [temp, storage, size, sha](Job& job) {
        // Verified again, since the file may have been kept since an earlier run and the expected
        // size and hash come from the latest answer.
        if (!content::verifyPackage(temp, size, sha, &job.error)) return;
        content::UnpackResult result = uncompress(temp, storage, &job.cancel);
        job.ok = result.ok;
        job.error = result.error;
        job.stagingDir = result.stagingDir;
      },
      [this](Job& job) {
        // Takes the path out of the job, so that finishUnpack alone decides whether the tree is
        // swapped in or removed.
        const std::string staging = std::exchange(job.stagingDir, std::string());
        finishUnpack(job.ok, staging, job.error);
      });
  return true;
}

content::UnpackResult KivoAssetsManager::uncompress(const std::string& zipPath, const std::string& storagePath,
                                                    const std::atomic<bool>* cancel) {
  content::UnpackOptions options;
  options.cancel = cancel;
  return content::unpackToStaging(zipPath, storagePath, options);
}

void KivoAssetsManager::finishUnpack(bool ok, const std::string& stagingDir, const std::string& error) {
  UserDefault& settings = UserDefault::instance();
  std::string oldTree, why = error;
  // A failed swap turns ok to false, so it shares the clean-up with a failed unpack.
  if (ok && !content::swapIn(storagePath_, stagingDir, version_, &oldTree, &why)) ok = false;
  if (!ok) {
    engine::log("package unpack failed: %s", why.c_str());
    if (!stagingDir.empty()) content::removeTree(stagingDir);
    removeFile(tempPackage());
    settings.setStringForKey(kDownloadedVersionKey, "");
    settings.flush();
    return;
  }
  {
    UserDefault::Batch batch;
    settings.setStringForKey(kCurrentVersionKey, version_);
    settings.setStringForKey(kDownloadedVersionKey, "");
  }
  engine::log("package unpacked");
  // The old tree is removed only after the new one is in place and recorded, and the database is
  // reloaded last, when the search path already leads to the new files.
  setSearchPath();
  if (!oldTree.empty()) content::removeTree(oldTree);
  removeFile(tempPackage());
  Application::reloadDatabase();
}

void KivoAssetsManager::setSearchPath() {
  FileUtils& files = FileUtils::instance();
  std::vector<std::string> paths = files.getSearchPaths();
  const std::string dir = storagePath_ + "package/";
  if (!paths.empty() && paths.front() == dir) return;
  // Taken out before it is put in front, so it stands in the list once: a, package/, b becomes
  // package/, a, b.
  std::erase(paths, dir);
  paths.insert(paths.begin(), dir);
  files.setSearchPaths(paths);
}

bool KivoAssetsManager::createDirectory(const std::string& path) {
  // Only the owner gets access. A directory that exists already counts as success, but a plain
  // file of that name does not.
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st {};
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs work on a new thread, then done on the main thread. The job is shared between the two
// sides, so it outlives a manager that cancels.
void KivoAssetsManager::runOnWorker(std::function<void(Job&)> work, std::function<void(Job&)> done) {
  auto job = std::make_shared<Job>();
  job->owner = this;
  job->done = std::move(done);
  job_ = job;
  BackgroundWork::begin();
  Scheduler* scheduler = &Director::instance().scheduler();
  job->thread = std::thread([job, work = std::move(work), scheduler] {
    work(*job);
    scheduler->performInMainThread([job] {
      // The worker has nothing left to do but return, so this wait is short. cancelWork may have
      // joined it already.
      if (job->thread.joinable()) job->thread.join();
      KivoAssetsManager* owner = job->owner;
      if (!owner || owner->job_ != job) return;
      // The owner may let go of itself in `done`: it stays alive until this returns.
      RefPtr<KivoAssetsManager> keep(owner);
      // Released before done is called, so that done finds the manager idle and may start the next
      // step.
      owner->job_.reset();
      BackgroundWork::end();
      job->done(*job);
    });
  });
}
