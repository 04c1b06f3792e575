#pragma once
// What an information page computes before it asks for the web view: the rectangle the web
// view covers and the address it loads. Pure, so that every device and folder can be checked
// without a platform.

#include <string>

namespace signup {

// In window pixels, the origin at the top left; each value truncated towards zero.
struct WebViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WebViewRect&) const = default;
};

// "info" and "parents": the pages with the sign-up and parents buttons beside a smaller view.
bool isRegistrationPage(const std::string& page);

// The web view over a `width` x `height` frame, computed in double precision then truncated:
//   tablet, info or parents: 0.3 W, 0.15 H, 0.7 W x 0.6 H;  tablet, other: 0.3 W, 0, 0.7 W x H
//   phone,  info or parents: 0.14 W, 0, 0.78 W x 0.75 H;    phone,  other: 0.18 W, 0, 0.78 W x H
WebViewRect webViewRect(bool tablet, const std::string& page, double width, double height);

// Whether `page` may name a local file: 1 to 64 of A-Z a-z 0-9 _ -, so that no name can
// leave the folders it is looked up in.
bool isLocalPageName(const std::string& page);

// "file://" + `absolutePath`, every byte outside A-Z a-z 0-9 - . _ ~ / as %XX (upper case) and
// runs of "/" as one, so the address never has four slashes; "" for a path that is not absolute.
std::string fileAddress(const std::string& absolutePath);

// The address of the page's local copy: <storagePath>package/<page>.html (where content
// packages are unpacked) when that is a regular file, else <writablePath><page>.html; "" when
// neither exists or the name may not name a file. Both paths end with "/".
std::string localPageAddress(const std::string& page, const std::string& storagePath,
                             const std::string& writablePath);

// The local copy's address, else the content service's address for the page.
std::string infoPageAddress(const std::string& page, const std::string& storagePath,
                            const std::string& writablePath);

}  // namespace signup
