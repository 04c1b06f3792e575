#pragma once
// Where the application's services live and the pass they want. The build sets them
// (LUMARET_SIGNUP_SERVICE_ADDRESS, LUMARET_CONTENT_SERVICE_ADDRESS, LUMARET_SERVICE_PASS); a
// host may point them elsewhere, e.g. at the local stand-in. The pass never goes to a log.

#include <string>

namespace ServiceSettings {

const std::string& appName();        // "Pebblet"
const std::string& appVersion();     // "1.0"
const std::string& signupAddress();  // the sign-up base + "/reg/"
const std::string& contentAddress(); // the content base; the updater adds its paths
const std::string& pass();
// Every service under one base: sign-up at BASE/reg/, content at BASE. Slashes at its end go.
void setServicesBase(const std::string& base);
void setPass(const std::string& pass);
// Back to the build's values (tests).
void reset();

}  // namespace ServiceSettings
