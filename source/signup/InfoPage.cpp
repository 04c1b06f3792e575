/*
 * Works out where an information page's web view goes and which address it loads. The rectangle
 * follows from the device type, the page name and the frame size. For the address, the page name
 * is checked before it becomes part of a path, two local folders are tried in turn, and the
 * content service is used when neither has the file.
 */
#include "source/signup/InfoPage.h"

#include <sys/stat.h>

#include "source/content/AppWake.h"
#include "source/content/ContentRequests.h"

namespace signup {

namespace {

constexpr std::size_t kMaxPageName = 64;

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string dir) {
  // An empty folder stays empty instead of turning into "/", the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool isRegistrationPage(const std::string& page) { return page == "info" || page == "parents"; }

WebViewRect webViewRect(bool tablet, const std::string& page, double width, double height) {
  const bool registration = isRegistrationPage(page);
  double x, y, w, h;
  if (tablet) {
    x = 0.3 * width;
    y = registration ? 0.15 * height : 0;
    w = 0.7 * width;
    h = registration ? 0.6 * height : height;
  } else {
    x = (registration ? 0.14 : 0.18) * width;
    y = 0;
    w = 0.78 * width;
    h = registration ? 0.75 * height : height;
  }
  // The casts drop the fraction: "info" on a phone frame 641 high gets 480.75, so 480.
  return {int(x), int(y), int(w), int(h)};
}

bool isLocalPageName(const std::string& page) {
  if (page.empty() || page.size() > kMaxPageName) return false;
  for (const unsigned char c : page) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string fileAddress(const std::string& absolutePath) {
  if (absolutePath.empty() || absolutePath.front() != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < absolutePath.size(); ++i)
    if (absolutePath[i] != '/' || i == 0 || absolutePath[i - 1] != '/') path += absolutePath[i];
  return "file://" + content::percentEncoded(path, "/");
}

std::string localPageAddress(const std::string& page, const std::string& storagePath,
                             const std::string& writablePath) {
  if (!isLocalPageName(page)) return {};
  const std::string file = page + ".html";
  for (const std::string& dir : {withSlash(storagePath) + "package/", withSlash(writablePath)}) {
    // An empty storagePath makes the first folder the relative "package/" and an empty
    // writablePath stays empty; both are skipped here, as is the bare root "/".
    if (dir.size() <= 1 || dir.front() != '/') continue;
    const std::string path = dir + file;
    if (isRegularFile(path)) return fileAddress(path);
  }
  return {};
}

std::string infoPageAddress(const std::string& page, const std::string& storagePath,
                            const std::string& writablePath) {
  std::string local = localPageAddress(page, storagePath, writablePath);
  return local.empty() ? AppWake::getAppDataUrl(page, page + ".html") : local;
}

}  // namespace signup
