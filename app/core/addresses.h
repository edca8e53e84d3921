// Every web address and store identifier the app opens, in one place. Lumivara's publisher
// has no web sites, shops or other apps yet: these are fictional, on the reserved example
// domains, and a publisher replaces them here with their own.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace lv::app::addresses {

// A web site as a link shows it: its domain name and the address it opens (https only).
struct Site {
  const char* domain;
  const char* url;
};

// The author page's two links: the app maker's site and the author's. A link shows the
// domain alone, which must fit its 170-point button.
inline constexpr Site makerSite{"example.org", "https://example.org/lumivara/"};
inline constexpr Site authorSite{"example.com", "https://example.com/jonas-lindquart/"};

// The shop pages of the four books, in the order of the books page.
inline constexpr std::array<const char*, 4> bookShops = {
    "https://books.example.com/lindquart/stille-im-alltag",
    "https://books.example.com/lindquart/der-atem-als-anker",
    "https://books.example.com/lindquart/zehn-minuten-fuer-dich",
    "https://books.example.com/lindquart/gelassen-durch-das-jahr"};

// The maker's other apps: Android package names and iOS store identifiers, parallel to
// content::apps.
inline const std::vector<std::string> appPackages = {
    "org.example.abendruh",   "org.example.atempause", "org.example.dankbarkeit",
    "org.example.teepause",   "org.example.waldbaden", "org.example.yoga",
    "org.example.morgenrunde"};
inline const std::vector<std::string> appAppleIDs = {"1000000001", "1000000002", "1000000003",
                                                     "1000000004", "1000000005", "1000000006"};

}  // namespace lv::app::addresses
