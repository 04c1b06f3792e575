/*
 * Holds one set of service values that starts from the build's constants and can be changed while
 * running. The getters return references into that set, so a reference kept by a caller shows
 * later changes.
 */
#include "source/shell/ServiceSettings.h"

#include "ServicePass.h"

namespace ServiceSettings {
namespace {
std::string withoutTrailingSlashes(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

struct Values {
  std::string signup = withoutTrailingSlashes(LUMARET_SIGNUP_SERVICE_ADDRESS) + "/reg/";
  std::string content = LUMARET_CONTENT_SERVICE_ADDRESS;
  // The explicit length keeps any zero byte inside the array from cutting the pass short; the last
  // element is left out.
  std::string pass = std::string(kBuildServicePass, sizeof kBuildServicePass - 1);
};

Values& values() {
  static Values v;
  return v;
}
}  // namespace

const std::string& appName() {
  static const std::string name = "Pebblet";
  return name;
}

const std::string& appVersion() {
  static const std::string version = "1.0";
  return version;
}

const std::string& signupAddress() { return values().signup; }
const std::string& contentAddress() { return values().content; }
const std::string& pass() { return values().pass; }

// A base of "host//" gives "host/reg/" for sign-up and "host" for content; the pass stays as it
// was.
void setServicesBase(const std::string& base) {
  const std::string b = withoutTrailingSlashes(base);
  values().signup = b + "/reg/";
  values().content = b;
}

void setPass(const std::string& pass) { values().pass = pass; }

void reset() { values() = Values(); }

}  // namespace ServiceSettings
