// Which store page a request of the app names, on the platform it runs on: one real target per
// platform, or none. The desktop opens it in the system browser, the web page in a new tab.
#pragma once
#include <map>
#include <string>

namespace lv {

// The https address of the store page the request asks for:
// - on Android, Google Play's page of the request's package name, or of ownPackage when it
//   asks for an Android store and names no package (the rating: this app's own page);
// - on iOS and macOS, the App Store's page of its identifier (an identifier of zeros, the
//   build's placeholder, names no app);
// - everywhere else, which has no store of its own (Linux, Windows, a browser there), the same
//   Google Play page as on Android: a page any browser shows.
// Empty when the request names nothing for this platform's store.
std::string storePageAddress(const std::string& platform,
                             const std::map<std::string, std::string>& request,
                             const std::string& ownPackage);

}  // namespace lv
