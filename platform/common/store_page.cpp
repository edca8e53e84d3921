/*
 * Turns a request's key and value pairs into the address of a store page, or an empty string when
 * nothing in it qualifies. The platform name picks the store, and keys are matched by a part of
 * their name in any case. Values are checked before they are joined to an address.
 */
#include "platform/common/store_page.h"

#include <algorithm>
#include <cctype>

namespace lv {

namespace {

std::string lowered(std::string s) {
  // A negative char would be undefined behaviour in tolower, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the key is lowered, so the part must be given in lower case.
bool contains(const std::string& key, const char* part) {
  return lowered(key).find(part) != std::string::npos;
}

// A package name as Android forms them: dot-separated names of letters, digits and '_'.
bool packageName(const std::string& s) {
  if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string::npos)
    return false;
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '.'; });
}

// Digits, not all of them zero.
bool storeIdentifier(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
         s.find_first_not_of('0') != std::string::npos;
}

std::string playPage(const std::map<std::string, std::string>& request,
                     const std::string& ownPackage) {
  std::string package;
  for (const auto& [key, value] : request)
    if (contains(key, "android")) package = ownPackage;
  // A second pass, so that a package key overrides the own package whatever the key order; a
  // malformed value then gives no address.
  for (const auto& [key, value] : request)
    if (contains(key, "package")) package = value;
  return packageName(package) ? "https://play.google.com/store/apps/details?id=" + package : "";
}

std::string appStorePage(const std::map<std::string, std::string>& request) {
  // A matching key with an unfit value is passed over, and the next is tried in key order.
  for (const auto& [key, value] : request)
    if ((contains(key, "apple") || contains(key, "ios")) && storeIdentifier(value))
      return "https://apps.apple.com/app/id" + value;
  return "";
}

}  // namespace

std::string storePageAddress(const std::string& platform,
                             const std::map<std::string, std::string>& request,
                             const std::string& ownPackage) {
  if (platform == "iOS" || platform == "macOS") return appStorePage(request);
  return playPage(request, ownPackage);
}

}  // namespace lv
