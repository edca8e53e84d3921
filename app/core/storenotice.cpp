#include "app/core/storenotice.h"

#include "app/core/translations.h"

namespace lv::app {

std::string storeNoticeText(const StoreTrouble& now, const StoreTrouble& dismissed,
                            const std::string& language) {
  std::string text;
  auto line = [&](const std::string& s) { text += (text.empty() ? "" : "\n") + s; };
  if (!now.keptAside.empty() && now.keptAside != dismissed.keptAside)
    line(translate("hinweis-beiseitegelegt", language) + now.keptAside);
  // While the file cannot be read every save fails: that is one trouble, not two.
  if (now.unread && !dismissed.unread)
    line(translate("hinweis-ungelesen", language));
  else if (!now.unread && now.saveFailed && !dismissed.saveFailed)
    line(translate("hinweis-nicht-gespeichert", language));
  return text;
}

}  // namespace lv::app
