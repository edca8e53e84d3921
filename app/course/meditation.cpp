// meditation: the lesson of the day (or of an archive day), the duration and gong steppers
// and the start button.
#include <algorithm>

#include "app/core/content.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/course/course.h"
#include "app/frame/textblocks.h"

namespace lv::app {

namespace {

constexpr Size kStepperFrame{90, 37};

// A label, a number and an optional unit on one line; the number changes with its stepper.
class ValueRow {
 public:
  ValueRow(AppContext& ctx, Group& view, const std::string& label, int value,
           const std::string& unit, float x, float y) {
    Color c = ctx.bodyText();
    label_ = &view.make<TextNode>(ctx.services.text, label, 16, c);
    label_->x = x;
    label_->y = y;
    number_ = &view.make<TextNode>(ctx.services.text, std::to_string(value), 16, c, true);
    number_->y = y;
    if (!unit.empty()) {
      unit_ = &view.make<TextNode>(ctx.services.text, unit, 16, c);
      unit_->y = y;
    }
    place();
  }
  void set(int value) {
    number_->setText(std::to_string(value));
    place();
  }

 private:
  void place() {
    number_->x = label_->x + label_->size().w;
    if (unit_) unit_->x = number_->x + number_->size().w + 5;
  }
  TextNode* label_ = nullptr;
  TextNode* number_ = nullptr;
  TextNode* unit_ = nullptr;
};

class Meditation : public Screen {
 public:
  using Screen::Screen;
  // However the screen goes.
  ~Meditation() override {
    AudioDevice& audio = ctx.services.audio;
    audio.release(startGong_);
    audio.keepOutputReady(false);
  }

  void create() override {
    // Start rings the start gong with the tap, also where sound takes a while to start (a
    // browser's audio context that resumes).
    ctx.services.audio.keepOutputReady(true);
    const AppState& st = ctx.state;
    fromArchive_ = st.kommtVonArchiv.value_or(0) == 1;
    day_ = fromArchive_ ? st.mediArchivTag.value_or(1) : st.mediTag.value_or(1);
    addImage(view(), res::background);
    auto& title = addText(view(), translate("Lumivara", *st.language), 22, ctx.bodyText(), true);
    title.x = 10;
    title.y = 36;
    title.semantics.heading = true;
  }

  void didShow() override {
    const std::string& lang = *ctx.state.language;
    // A faint tint over the background, so the labels are read in the body-text colour.
    ButtonLook look;
    look.fill = {accent::warm.r, accent::warm.g, accent::warm.b, 0.15f};
    look.label = ctx.bodyText();
    look.labelSize = 16;
    auto& back = addRectButton(view(), kScreenWidth / 2, 30, translate("< zurück", lang), look);
    back.onRelease = [this] { ctx.nav.gotoScreen("menu", moves::back()); };
    auto& archive = addRectButton(view(), kScreenWidth / 2, 30, translate("Archiv", lang), look);
    archive.x = kScreenWidth / 2;
    archive.onRelease = [this] {
      const std::string& l = *ctx.state.language;
      ctx.state.helpUeberschrift = translate("Archiv", l);
      ctx.state.helpDatei = res::titleFile(l);
      ctx.nav.gotoScreen("archiv", moves::deeper());
    };

    // The lesson, in a scroll area with a background of its own.
    constexpr float areaTop = 66, areaHeight = 220;
    auto& panel = view().make<RectNode>(305, areaHeight, Color{1, 1, 1, 0.45f}, 6);
    panel.x = 7;
    panel.y = areaTop;
    auto& area = view().make<ScrollArea>(305, areaHeight, 50);
    area.x = 7;
    area.y = areaTop;
    auto& text =
        area.make<TextNode>(ctx.services.text, lessonText(), 18, ctx.bodyText(), false, 272);
    text.x = 12;
    text.y = 8;

    AppState& st = ctx.state;
    duration_ = addStepperRow(translate("Ich meditiere für: ", lang), translate("Min.", lang), 292,
                              st.medDauer, 5, 1, 120);
    gongs_ = addStepperRow(translate("Achtsamkeits-Gongs", lang) + ": ", "", 356, st.gongAnzahl, 1,
                           0, 120);

    std::string normal = res::buttonImage("starten", res::ButtonState::Normal, lang);
    std::string pressed = res::buttonImage("starten", res::ButtonState::Pressed, lang);
    Size size = imageSizeOr(ctx.services.resources, normal, {200, 50});
    auto& start = view().make<Button>(normal, pressed, size);
    start.x = (kScreenWidth - size.w) / 2;
    start.y = kScreenHeight - size.h - 8;
    start.semantics.label = imageDescription(normal, lang);
    start.onRelease = [this] { startMeditation(); };
    // The session's start gong, decoded while the lesson shows: a phone's browser takes longer
    // to decode it than a tap on Start may wait for its gong, and it decodes a file once for
    // every load of it that is still held.
    startGong_ = ctx.services.audio.load(
        res::gongFile(decimalText(st.gong.value_or(StoreValue(1.0)))), false);
  }

 private:
  // The day's text; on the course day past the last lesson the course wraps to day 1. A
  // lesson that cannot be read (missing, damaged, a folder) changes nothing stored: the
  // course day shows a notice in its place, an archive day an empty lesson.
  std::string lessonText() {
    const std::string& lang = *ctx.state.language;
    if (!fromArchive_ && day_ > content::dayCount(lang)) restartCourse();
    std::string file = res::dayFile(day_, lang);
    std::optional<std::string> text;
    if (fileExists(ctx.services.resources, file)) text = ctx.services.resources.readText(file);
    if (text) return *text;
    return fromArchive_ ? "" : translate("hinweis-lektion-unlesbar", lang);
  }

  void restartCourse() {
    const std::string& lang = *ctx.state.language;
    int maxArchiv = std::min(ctx.state.mediTag.value_or(1), content::dayCount(lang));
    ctx.state.maxArchiv = maxArchiv;
    ctx.box.write(keys::maxArchiv, maxArchiv);
    ctx.box.save();
    ctx.state.mediTag = 1;
    ctx.box.write(keys::tag, 1);
    ctx.box.save();
    day_ = 1;
  }

  // A row "label value unit" with its stepper below; a step changes the field at once.
  std::unique_ptr<ValueRow> addStepperRow(const std::string& label, const std::string& unit,
                                          float y, std::optional<int>& field, int fallback,
                                          int minimum, int maximum) {
    int value = field.value_or(fallback);
    auto row = std::make_unique<ValueRow>(ctx, view(), label, value, unit, 15, y);
    auto& stepper = view().make<Stepper>(ctx.engine.timers(), ctx.services.clock, res::stepperSheet,
                                         kStepperFrame, value, minimum, maximum);
    stepper.x = 15;
    stepper.y = y + 21;
    stepper.onChange = [&field, shown = row.get()](int v) {
      field = v;
      shown->set(v);
    };
    return row;
  }

  void startMeditation() {
    AppState& st = ctx.state;
    ctx.box.write(keys::dauer, st.medDauer.value_or(5));
    ctx.box.write(keys::anzahl, st.gongAnzahl.value_or(1));
    ctx.box.save();
    bool intro =
        st.einleitungen.value_or(defaultWhole(keys::einleitungen)) == 1 && st.language == "de_DE";
    ctx.nav.gotoScreen(intro ? "einleitungstart" : "meditationstart", moves::toMeditation());
  }

  bool fromArchive_ = false;
  int day_ = 1;
  std::unique_ptr<ValueRow> duration_, gongs_;
  AudioDevice::Handle startGong_ = 0;  // held while the lesson shows
};

}  // namespace

std::unique_ptr<Scene> makeMeditation(AppContext& ctx) { return std::make_unique<Meditation>(ctx); }

}  // namespace lv::app
