// A process killed while it saves never leaves a broken history behind: a child saves ever
// newer histories in a loop and is killed (SIGKILL) at random moments; after each kill the
// store must read, and hold the last history the child finished or the one it was writing.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TimerTestSupport.h"

using namespace engine;
using timertest::HomeTest;
using timertest::kTenOClock;

namespace {

constexpr int kKills = 200;

// History number k: its size varies from 1 to 300 readings (files of 0.1 to 25 kB), and every
// reading carries k, so a file that mixes two histories cannot pass for either.
ContractionLog history(int k) {
  ContractionLog log;
  const int n = 1 + (k * 37) % 300;
  for (int j = 0; j < n; ++j) {
    const double start = double(kTenOClock) + k * 1.0e6 + j * 600.0;
    log.append(start, start + 30 + j % 60);
  }
  return log;
}

// The number of the history the store holds; -1 when it holds none of them.
int identify(const ContractionLog& log) {
  if (log.readings().empty()) return -1;
  const int k = int((log.readings()[0].start - double(kTenOClock)) / 1.0e6);
  return k >= 0 && history(k).readings() == log.readings() ? k : -1;
}

// The child: saves history first, first + 1, ... and reports each number once it is saved.
[[noreturn]] void saveUntilKilled(int first, int reportFd) {
  ::alarm(10);  // bounded even if the parent is gone
  for (int k = first;; ++k) {
    Home::contractionLog() = history(k);
    if (!Home::saveDb()) ::_exit(3);
    if (::write(reportFd, &k, sizeof k) != ssize_t(sizeof k)) ::_exit(4);
  }
}

class HomeKillTest : public HomeTest {
 protected:
  // Reads every number the child reported; the last one, or `none` when there was none.
  static int lastReported(int fd, int none) {
    int last = none, k = 0;
    while (::read(fd, &k, sizeof k) == ssize_t(sizeof k)) last = k;
    return last;
  }
  // The history on disk, and removes the temporary files killed saves left behind.
  int onDiskNumber(int& leftovers) {
    RefPtr<PlistDictionary> dict = onDisk();
    for (const auto& e : std::filesystem::directory_iterator(writable)) {
      if (e.path().filename().string().rfind(".dbc.plist.tmp-", 0) == 0) {
        ++leftovers;
        std::filesystem::remove(e.path());
      }
    }
    if (!dict) return -2;
    ContractionLog log;
    log.loadDictionary(dict.get());
    return identify(log);
  }
};

TEST_F(HomeKillTest, AKilledSaveLeavesTheOldOrTheNewHistory) {
  Home::readDb();
  Home::contractionLog() = history(0);
  ASSERT_TRUE(Home::saveDb());

  // Kill moments spread over a few saves' time (this only spreads them; nothing is timed).
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 1; k <= 5; ++k) {
    Home::contractionLog() = history(k);
    Home::saveDb();
  }
  Home::contractionLog() = history(5);
  const auto saveTime = (std::chrono::steady_clock::now() - t0) / 5;
  const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3).count() + 200;

  std::mt19937 random(20251222);
  std::uniform_int_distribution<long> delay(0, spread);
  int onDiskNow = 5, leftovers = 0, midway = 0;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveUntilKilled(onDiskNow + 1, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself, status " << status;
    const int last = lastReported(fds[0], onDiskNow);
    ::close(fds[0]);

    const int found = onDiskNumber(leftovers);
    ASSERT_NE(found, -2) << "round " << round << ": the store does not read";
    ASSERT_TRUE(found == last || found == last + 1)
        << "round " << round << ": history " << found << " on disk, " << last
        << " was the last finished";
    if (found == last + 1) ++midway;
    onDiskNow = found;
  }
  std::printf("kills: %d, killed after a rename before its report: %d, temporary files left: %d\n",
              kKills, midway, leftovers);
  RecordProperty("temporary_files_left", leftovers);
}

}  // namespace
