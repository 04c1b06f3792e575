/*
 * Runs HTTPS requests through libcurl's multi interface on one worker thread and gives the answers
 * on the thread that calls deliver(). send() puts the call-backs into `live` and queues a Job; the
 * worker turns it into a Transfer, and complete() posts the result, which deliver() matches with
 * its call-backs by id. `live` decides whether a request still counts: cancel() and reset() take
 * entries out, and results arriving for them later are dropped along with their files. One mutex
 * guards the queues between the threads, and call-backs run outside it.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/net/ResponseAssembly.h"

namespace engine {
namespace {
std::atomic<HttpClient*> theClient{nullptr};

const char* methodName(HttpRequest::Method m) { return m == HttpRequest::Method::Post ? "POST" : "GET"; }

bool isHttps(std::string_view url) {
  static constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = url[i] >= 'A' && url[i] <= 'Z' ? char(url[i] + 32) : url[i];
    if (c != scheme[i]) return false;
  }
  return true;
}

// Only a regular file: the path may name a device or a link the caller meant to write through.
void removeAnswerFile(const std::string& path) {
  // lstat looks at a symbolic link itself, not at its target, so a link fails the regular-file
  // test and stays.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}
}  // namespace

struct HttpClient::Impl {
  // Shared, so that a progress call-back that cancels its own request is not destroyed while it
  // runs: deliver() holds a second reference.
  struct Callbacks {
    AnswerFn answer;
    ProgressFn progress;
    HttpRequest::Method method;
    std::string logUrl;
  };
  // caFile is copied in by send(), so a later setCaFile affects only requests sent after it.
  struct Job {
    Id id;
    HttpRequest request;
    std::string caFile;
  };
  struct Finished {
    Id id;
    HttpResponse response;
    std::string file;  // the outputFile it completed, "" when none
  };
  struct Progress {
    std::int64_t now, total;
  };
  // Lives on the worker only, from the start of the exchange to its end.
  struct Transfer {
    // The assembly reads its limit from the member `request`, not from the moved-from job. This
    // relies on `request` being declared before `assembly`, as members are initialised in
    // declaration order.
    explicit Transfer(Job&& job) : id(job.id), request(std::move(job.request)), caFile(std::move(job.caFile)),
                                   assembly(request.maxBodyBytes) {
      // The lambda keeps `this`, and libcurl gets the same address in configure(), so a Transfer
      // must not move. It lives behind a unique_ptr for that reason.
      if (!request.outputFile.empty())
        assembly.sendSuccessBodyTo([this](std::string_view data) { return writeToFile(data); });
    }
    ~Transfer() {
      if (fd >= 0) ::close(fd);
    }

    bool openFile() {
      // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
      // O_TRUNC discards what an earlier file held.
      fd = ::open(request.outputFile.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
      return fd >= 0;
    }
    bool writeToFile(std::string_view data) {
      if (fd < 0 && !openFile()) return false;
      while (!data.empty()) {
        // write may take only part of the piece; the loop goes on with the rest, and a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(std::size_t(n));
      }
      return true;
    }
    // The whole answer is on the disk; false when that cannot be made sure of.
    bool closeFile() {
      if (fd < 0 && !openFile()) return false;  // an empty body still makes its file
      // fsync and close each run before the results are combined, so a failed sync still closes
      // the descriptor.
      const bool synced = ::fsync(fd) == 0;
      const bool closed = ::close(fd) == 0;
      fd = -1;
      return synced && closed;
    }
    // Works without an open descriptor too: a request that failed before its first body piece also
    // removes a regular file already at that path.
    void discardFile() {
      if (fd >= 0) ::close(fd);
      fd = -1;
      if (!request.outputFile.empty()) removeAnswerFile(request.outputFile);
    }

    Impl* impl = nullptr;
    Id id;
    HttpRequest request;
    std::string caFile;
    ResponseAssembly assembly;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_off_t lastNow = -1, lastTotal = -1;
    int fd = -1;  // the outputFile, from the first piece of a 2xx body on
  };

  mutable std::mutex mutex;
  mutable std::condition_variable readyChanged;
  std::condition_variable resetDoneChanged;
  // Guarded by `mutex`.
  std::deque<Job> incoming;
  std::vector<Id> cancels;
  std::vector<Finished> finished;
  std::map<Id, Progress> progress;
  // An entry lives from send() until deliver() takes it out for its answer, or until cancel() or
  // reset() removes it.
  std::unordered_map<Id, std::shared_ptr<Callbacks>> live;
  std::vector<std::string> doomed;  // files of answers cancelled after they completed
  // Counters rather than a flag: each reset() takes the next number and waits until resetDone
  // reaches it, so one turn of the worker can serve several resets.
  std::uint64_t resetAsked = 0, resetDone = 0;
  bool stop = false;
  bool workerRunning = false;
  Id nextId = 1;
  std::string caFile;

  // Changed only with `mutex` held, which keeps waitUntilReady from missing a change; ready() and
  // deliver() read it without the lock as a cheap first test.
  std::atomic<bool> readyFlag{false};
  bool delivering = false;  // main thread only
  bool failed = false;
  CURLM* multi = nullptr;
  std::thread worker;

  // Queues a result if its request is still live. cancel() works under the same mutex, so it
  // either finds the result in `finished` or has already removed the entry, and then the result is
  // dropped here. In that case `f` was not moved from, and its file is removed outside the lock.
  void post(Finished f) {
    bool kept = false;
    {
      std::lock_guard lock(mutex);
      if (live.count(f.id)) {
        finished.push_back(std::move(f));
        readyFlag = true;
        kept = true;
      }
    }
    if (kept) {
      readyChanged.notify_all();
    } else if (!f.file.empty()) {
      removeAnswerFile(f.file);  // cancelled meanwhile
    }
  }

  // With `mutex` held: the worker removes the file before it starts anything sent later.
  void doom(std::string file) {
    if (!file.empty()) doomed.push_back(std::move(file));
  }

  // curl_multi_wakeup may be called from another thread. It ends the worker's poll, or makes the
  // next one return at once, so a wake sent while the worker is busy is not lost.
  void wake() {
    if (multi) curl_multi_wakeup(multi);
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The data has no terminating NUL, so its length must come from size * count.
    t->assembly.headerLine(std::string_view(data, size * count));
    return size * count;
  }
  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Anything short of the whole piece makes libcurl stop with a write error.
    return t->assembly.bodyChunk(std::string_view(data, size * count)) ? size * count : 0;
  }
  static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl calls this often, even when nothing has moved; unchanged numbers return before
    // taking the lock. A result other than 0 would abort the transfer.
    if (dlNow == t->lastNow && dlTotal == t->lastTotal) return 0;
    t->lastNow = dlNow;
    t->lastTotal = dlTotal;
    Impl* impl = t->impl;
    {
      std::lock_guard lock(impl->mutex);
      // cancel() has already erased this id's progress, so a late report must not put it back.
      if (!impl->live.count(t->id)) return 0;
      // Only the newest numbers are kept: several reports between two deliveries lead to one
      // call-back.
      impl->progress[t->id] = {std::int64_t(dlNow), std::int64_t(dlTotal)};
      impl->readyFlag = true;
    }
    impl->readyChanged.notify_all();
    return 0;
  }

  // Sets up the easy handle; the reason when libcurl refuses an option.
  bool configure(Transfer& t, std::string& error) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    for (const std::string& h : r.headers) {
      // On failure the list built so far stays valid in t.headers, where drop() frees it.
      curl_slist* more = curl_slist_append(t.headers, h.c_str());
      if (!more) {
        error = "out of memory for the request's headers";
        return false;
      }
      t.headers = more;
    }
    CURLcode c = CURLE_OK;
    // After the first refusal the remaining options are skipped, so `c` keeps the original error.
    // Values go unchanged into a variadic function, so each must already have the type libcurl
    // expects, hence the L suffixes and the curl_off_t casts.
    auto set = [&](CURLoption option, auto value) {
      if (c == CURLE_OK) c = curl_easy_setopt(e, option, value);
    };
    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.caFile.empty()) set(CURLOPT_CAINFO, t.caFile.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);  // 0 is libcurl's "no cap" too
    if (r.lowSpeedBytesPerSecond > 0 && r.lowSpeedSeconds > 0) {
      set(CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytesPerSecond);
      set(CURLOPT_LOW_SPEED_TIME, r.lowSpeedSeconds);
    }
    set(CURLOPT_DNS_CACHE_TIMEOUT, r.dnsCacheSeconds);
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBodyBytes));
    if (t.headers) set(CURLOPT_HTTPHEADER, t.headers);
    // libcurl does not copy the body given as POSTFIELDS, so it must stay in t.request until the
    // handle is gone. The explicit size lets it contain NUL bytes.
    if (r.method == HttpRequest::Method::Post) {
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
      set(CURLOPT_POSTFIELDS, r.body.c_str());
    } else {
      set(CURLOPT_HTTPGET, 1L);
    }
    set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorText);
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    // libcurl's progress reports are off by default, so onProgress runs only for requests that ask
    // for it.
    if (r.wantProgress) {
      set(CURLOPT_NOPROGRESS, 0L);
      set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
      set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    }
    if (c != CURLE_OK) {
      error = std::string("cannot set up the request: ") + curl_easy_strerror(c);
      return false;
    }
    return true;
  }

  // The handle leaves the multi handle before it is cleaned up, and the header list is freed last
  // because the handle refers to it until then. The pointers are cleared, so a second call does
  // nothing.
  void drop(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  // Cancelled, reset or never started: nothing of it stays.
  void abandon(Transfer& t) {
    drop(t);
    t.discardFile();
  }

  // On success the map owns the transfer. On a failure the request is answered with the error
  // through post(), so the caller hears of it from deliver() as with any other answer.
  void start(Job&& job, std::unordered_map<Id, std::unique_ptr<Transfer>>& transfers) {
    auto t = std::make_unique<Transfer>(std::move(job));
    t->impl = this;
    std::string error;
    t->easy = curl_easy_init();
    if (!t->easy) {
      error = "cannot make a transfer";
    } else if (configure(*t, error)) {
      const CURLMcode m = curl_multi_add_handle(multi, t->easy);
      if (m == CURLM_OK) {
        // std::move is only a cast, so t->id is still readable here; ownership passes in the
        // assignment itself.
        transfers[t->id] = std::move(t);
        return;
      }
      error = std::string("cannot start the transfer: ") + curl_multi_strerror(m);
    }
    abandon(*t);
    HttpResponse r;
    r.error = error;
    post({t->id, std::move(r), {}});
  }

  void complete(Transfer& t, CURLcode result) {
    const bool ok = result == CURLE_OK;
    std::string error;
    // The error buffer has the more exact text, but libcurl may leave it empty.
    if (!ok) error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
    // Once the handle is gone, libcurl can no longer call into the assembly while its answer is
    // taken.
    drop(t);
    HttpResponse r = t.assembly.finish(ok, std::move(error));
    std::string file;
    if (!t.request.outputFile.empty()) {
      // The path is reported only after the file was synced and closed. A failure there turns a
      // successful answer into a failed one, and every outcome that leaves `file` empty removes
      // what was written.
      if (r.succeeded()) {
        if (t.closeFile()) {
          file = t.request.outputFile;
        } else {
          r.transferOk = false;
          r.error = ResponseAssembly::kCannotWrite;
        }
      }
      if (file.empty()) t.discardFile();
    }
    post({t.id, std::move(r), std::move(file)});
  }

  // The worker's loop. Each turn empties the queues under one short lock and then works without
  // it: doomed files, resets, cancels, new jobs, then a step of libcurl. Files go first because a
  // new job may name the same outputFile as a cancelled one.
  void run() {
    std::unordered_map<Id, std::unique_ptr<Transfer>> transfers;
    for (;;) {
      std::deque<Job> jobs;
      std::vector<Id> gone;
      std::vector<std::string> files;
      std::uint64_t resetTicket;
      {
        std::lock_guard lock(mutex);
        if (stop) break;
        jobs.swap(incoming);
        gone.swap(cancels);
        files.swap(doomed);
        resetTicket = resetAsked;
      }
      for (const std::string& f : files) removeAnswerFile(f);
      // resetDone can be read without the lock, as only this thread writes it. Jobs taken along
      // with a new ticket were queued after that reset cleared `incoming`, so they are started
      // below, not abandoned.
      if (resetTicket != resetDone) {
        for (auto& [id, t] : transfers) abandon(*t);
        transfers.clear();
        {
          std::lock_guard lock(mutex);
          resetDone = resetTicket;
        }
        resetDoneChanged.notify_all();
      }
      for (Id id : gone) {
        auto it = transfers.find(id);
        // Not an error: the transfer may have completed just as it was cancelled, and post() then
        // dropped its result.
        if (it == transfers.end()) continue;
        abandon(*it->second);
        transfers.erase(it);
      }
      for (Job& job : jobs) start(std::move(job), transfers);

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* data = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &data);
        const CURLcode result = msg->data.result;
        auto* t = static_cast<Transfer*>(data);
        // The message is only good until the handle leaves the multi handle.
        const Id id = t->id;
        complete(*t, result);
        // Destroys the transfer, so `t` must not be used past this point.
        transfers.erase(id);
      }
      // Sleeps until a socket is ready, wake() is called, one of libcurl's own timers is due or a
      // second has passed.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still open at the stop get no answer, and their partial files are removed.
    for (auto& [id, t] : transfers) abandon(*t);
    std::lock_guard lock(mutex);
    // Catches files doomed after the last turn took the queue.
    for (const std::string& f : doomed) removeAnswerFile(f);
    doomed.clear();
    // Lets a reset() still waiting return, since no one will answer its ticket now.
    workerRunning = false;
    resetDoneChanged.notify_all();
  }

  // Only the first call does the work. The lock is released before the join because the worker
  // needs it to finish, and the multi handle is cleaned up after the join because the worker takes
  // its transfers out of it on the way out.
  void shutDown() {
    {
      std::lock_guard lock(mutex);
      if (stop) return;
      stop = true;
    }
    wake();
    if (worker.joinable()) worker.join();
    if (multi) curl_multi_cleanup(multi);
    multi = nullptr;
  }
};

HttpClient& HttpClient::shared() {
  // Never destroyed: call-backs still held at exit may refer to anything. The worker stops at exit.
  static HttpClient* client = [] {
    // The constructor sets up libcurl before the exit handler is registered. Handlers run in
    // reverse order, so the worker stops before any handler registered during that set-up runs.
    auto* c = new HttpClient();
    theClient = c;
    // The worker must not be inside OpenSSL while the process tears it down.
    std::atexit([] { theClient.load()->impl_->shutDown(); });
    return c;
  }();
  return *client;
}

// Null until shared() has made the client; never makes one itself.
HttpClient* HttpClient::existing() { return theClient.load(std::memory_order_acquire); }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // After a failure no worker exists: send() returns 0, and reset() does not wait because
  // workerRunning is still false.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || !(m.multi = curl_multi_init())) {
    log("http: libcurl could not be set up; no request will be sent");
    m.failed = true;
    return;
  }
  // Set before the thread starts, so it cannot overwrite the false that the worker leaves at its
  // end.
  m.workerRunning = true;
  m.worker = std::thread([&m] { m.run(); });
}

HttpClient::~HttpClient() { impl_->shutDown(); }

// Gives 0 when the set-up failed or the client has shut down, and then no call-back follows.
// Accepted requests get ids from 1 up, including those refused for their address.
HttpClient::Id HttpClient::send(HttpRequest request, AnswerFn answer, ProgressFn progress) {
  Impl& m = *impl_;
  if (m.failed) return 0;
  auto callbacks = std::make_shared<Impl::Callbacks>();
  callbacks->answer = std::move(answer);
  if (request.wantProgress) callbacks->progress = std::move(progress);
  callbacks->method = request.method;
  callbacks->logUrl = loggableUrl(request.url);
  Id id;
  // Tested now, because the request may be moved into the queue below.
  bool refused = !isHttps(request.url);
  {
    std::lock_guard lock(m.mutex);
    if (m.stop) return 0;
    id = m.nextId++;
    // Entered under the same lock as the job; otherwise the worker could finish a request that
    // post() does not know and drop its answer.
    m.live[id] = std::move(callbacks);
    if (refused) {
      // Never reaches libcurl, so nothing connects; the answer still comes from deliver().
      HttpResponse r;
      r.error = "only https addresses are allowed";
      m.finished.push_back({id, std::move(r), {}});
      m.readyFlag = true;
    } else {
      m.incoming.push_back({id, std::move(request), m.caFile});
    }
  }
  if (refused) {
    m.readyChanged.notify_all();
  } else {
    m.wake();
  }
  return id;
}

// A live request is in one of three places: still queued, already answered, or with the worker.
// Each has its own clean-up below. An id that is unknown or already delivered changes nothing.
void HttpClient::cancel(Id id) {
  Impl& m = *impl_;
  std::shared_ptr<Impl::Callbacks> gone;
  {
    std::lock_guard lock(m.mutex);
    auto it = m.live.find(id);
    if (it == m.live.end()) return;
    gone = std::move(it->second);
    m.live.erase(it);
    m.progress.erase(id);
    // Not started yet: it never goes out.
    const auto queued =
        std::find_if(m.incoming.begin(), m.incoming.end(), [id](const Impl::Job& j) { return j.id == id; });
    // The worker has not seen this job, so there is no file to remove and no need to wake it.
    if (queued != m.incoming.end()) {
      m.incoming.erase(queued);
      return;
    }
    const auto answered =
        std::find_if(m.finished.begin(), m.finished.end(), [id](const Impl::Finished& f) { return f.id == id; });
    if (answered != m.finished.end()) {
      // The removal is left to the worker, which does it before starting any later request that
      // might write to the same path.
      m.doom(std::move(answered->file));
      m.finished.erase(answered);
    } else {
      m.cancels.push_back(id);
    }
  }
  m.wake();
  // `gone` lets go of the call-backs here, outside the lock: what they hold may cancel more.
}

void HttpClient::setCaFile(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->caFile = path;
}

const std::string& HttpClient::caFile() const { return impl_->caFile; }

// Stays true while a finished answer waits for deliver(), since its entry is still in `live`.
bool HttpClient::busy() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->live.empty();
}

bool HttpClient::ready() const { return impl_->readyFlag.load(std::memory_order_acquire); }

bool HttpClient::waitUntilReady(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->readyChanged.wait_until(lock, deadline, [this] { return impl_->readyFlag.load(); });
}

// Runs the call-backs without the lock, so they may send or cancel. Progress goes before answers,
// so a request's last numbers precede its answer. A nested call from a call-back returns at once.
void HttpClient::deliver() {
  Impl& m = *impl_;
  if (!m.readyFlag.load(std::memory_order_acquire) || m.delivering) return;
  // Clears the flag on leaving, even when a call-back throws.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{m.delivering};
  m.delivering = true;
  std::vector<Impl::Finished> answers;
  std::map<Id, Impl::Progress> progress;
  {
    std::lock_guard lock(m.mutex);
    // Takes everything in one go; what arrives during the call-backs raises readyFlag again and
    // waits for the next call.
    answers.swap(m.finished);
    progress.swap(m.progress);
    m.readyFlag = false;
  }
  // Each call-back is looked up when its turn comes: an earlier one may have cancelled it.
  for (const auto& [id, p] : progress) {
    std::shared_ptr<Impl::Callbacks> c;
    {
      std::lock_guard lock(m.mutex);
      auto it = m.live.find(id);
      // Copied, not moved: the request is still going on and needs its entry for the answer.
      if (it != m.live.end()) c = it->second;
    }
    if (c && c->progress) c->progress(p.now, p.total);
  }
  for (Impl::Finished& f : answers) {
    std::shared_ptr<Impl::Callbacks> c;
    {
      std::lock_guard lock(m.mutex);
      auto it = m.live.find(f.id);
      if (it == m.live.end()) {
        // Cancelled by an earlier call-back of this delivery.
        if (!f.file.empty()) {
          m.doom(std::move(f.file));
          m.wake();
        }
        continue;
      }
      // Taken out before the answer runs, so the request no longer counts for busy(), and
      // cancelling its own id from the call-back does nothing.
      c = std::move(it->second);
      m.live.erase(it);
    }
    const HttpResponse& r = f.response;
    if (r.transferOk) {
      log("http: %s %s: %ld, %llu bytes", methodName(c->method), c->logUrl.c_str(), r.status,
          static_cast<unsigned long long>(r.bodyBytes));
    } else {
      log("http: %s %s failed: %s", methodName(c->method), c->logUrl.c_str(), r.error.c_str());
    }
    if (c->answer) c->answer(r);
  }
}

// Forgets all requests without answering them, then waits until the worker has abandoned its
// transfers. The worker removes doomed files before it reports the reset done, so they are dealt
// with by then as well.
void HttpClient::reset() {
  Impl& m = *impl_;
  // Destroyed when the function returns, outside the lock, as what the call-backs hold may call
  // into the client.
  std::unordered_map<Id, std::shared_ptr<Impl::Callbacks>> gone;
  std::uint64_t ticket;
  {
    std::lock_guard lock(m.mutex);
    gone.swap(m.live);
    m.incoming.clear();
    // Not needed any more: the reset abandons every transfer these ids could name.
    m.cancels.clear();
    for (Impl::Finished& f : m.finished) m.doom(std::move(f.file));
    m.finished.clear();
    m.progress.clear();
    m.readyFlag = false;
    ticket = ++m.resetAsked;
  }
  m.wake();
  {
    // The worker answers within one turn of its loop; the bound only guards against a stuck one.
    std::unique_lock lock(m.mutex);
    m.resetDoneChanged.wait_for(lock, std::chrono::seconds(5),
                                [&] { return m.resetDone >= ticket || !m.workerRunning; });
  }
}

bool HttpClient::failed() const { return impl_->failed; }

std::string HttpClient::loggableUrl(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = url.find("://");
  const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t hostEnd = std::min(url.find('/', hostStart), url.size());
  // The search ends at the first slash after the host, so an "@" inside the path is kept.
  const std::size_t at = url.substr(0, hostEnd).rfind('@');
  if (at == std::string_view::npos || at < hostStart) return std::string(url);
  return std::string(url.substr(0, hostStart)).append(url.substr(at + 1));
}

}  // namespace engine
