/*
 * Stands in for the clock, the text metrics, the audio device and the system services, and writes
 * down what is asked of them. A loaded sound counts its users, a channel holds one playing sound
 * with its end time, and a pending list holds plays set for later. No sound ends by itself: the
 * caller takes the next instant from nextEnd, moves the clock there, calls endDue and runs the
 * callbacks it returns.
 */
#include "platform/sim/sim_platform.h"

#include <algorithm>

#include "engine/calendar.h"
#include "engine/textlayout.h"
#include "platform/audio/decoder.h"
#include "platform/common/store_page.h"

namespace lv::sim {

LocalTime SimClock::localTime() const {
  return civilTime(wallSeconds() + static_cast<std::int64_t>(utcOffset_) * 60);
}

// Only full seconds count: 2500 ms after baseAt_ adds 2, as the integer division drops the rest.
std::int64_t SimClock::wallSeconds() const { return base_ + (now_ - baseAt_) / 1000; }

void SimClock::setUtcOffsetMinutes(int minutes, bool travelling) {
  // Read before the offset changes, since localTime() uses it. At 07:00 UTC with offset 60 it is
  // 08:00; offset 120 then gives 06:00 UTC and 08:00, or 07:00 UTC and 09:00 when travelling.
  const LocalTime local = localTime();
  utcOffset_ = minutes;
  if (!travelling) setLocalTime(local);
}

void SimClock::advanceTo(Millis t) {
  if (t > now_) now_ = t;
}

void SimClock::setLocalTime(const LocalTime& t) {
  // The whole seconds already counted since baseAt_ start again from t.
  base_ = civilSeconds(t) - static_cast<std::int64_t>(utcOffset_) * 60;
  baseAt_ = now_;
}

float SimTextMetrics::width(const std::string& utf8, float size, bool) const {
  return 0.5f * size * static_cast<float>(utf8Length(utf8));
}

float SimTextMetrics::lineHeight(float size, bool) const { return 1.25f * size; }

// The length is measured here because start works out the end time from it. Handles begin at 1, so
// 0 can mean no sound.
AudioDevice::Handle SimAudio::load(const std::string& file, bool) {
  std::optional<Millis> length;
  if (auto path = resources_.resolve(file); path && resources_.exists(file))
    length = soundLengthMs(*path);
  // Like the device: a file that is missing or cannot be decoded gives no sound.
  if (!length) {
    AudioRecord r{clock_.now(), "load", 0, file};
    r.failed = true;
    record(r);
    return 0;
  }
  Handle h = nextHandle_++;
  loaded_[h] = {file, length};
  record({clock_.now(), "load", 0, file});
  return h;
}

const SimAudio::Loaded* SimAudio::usable(Handle sound) const {
  auto it = loaded_.find(sound);
  return it == loaded_.end() || it->second.released ? nullptr : &it->second;
}

int SimAudio::play(Handle sound, int channel, int fadeInMs, int loops,
                   std::function<void(int)> onEnd) {
  const Loaded* l = usable(sound);
  if (!l) {
    AudioRecord r{clock_.now(), "play", channel == anyChannel ? 0 : channel, ""};
    r.failed = true;
    record(r);
    return -1;
  }
  if (channel == anyChannel) {
    for (int c = 1; c <= channelCount(); ++c)
      if (!playing_[c].active) {
        channel = c;
        break;
      }
  }
  if (channel < 1 || channel > channelCount()) return -1;
  start(channel, sound, fadeInMs, loops, std::move(onEnd));
  return channel;
}

// A 1000 ms file with loops 2 plays three times, so begun at 500 it ends at 3500. Negative loops
// leave endsAt empty, and the sound has no end of its own.
void SimAudio::start(int channel, Handle sound, int fadeInMs, int loops,
                     std::function<void(int)> onEnd) {
  Loaded& l = loaded_.at(sound);
  ++l.users;  // before the cut, so that a sound replacing itself stays
  vacate(channel);
  Playing p;
  p.active = true;
  p.sound = sound;
  p.file = l.file;
  // A sound begun while the device's clock stands still is heard from when it runs again.
  if (loops >= 0) p.endsAt = resumeAt() + l.length.value_or(0) * (loops + 1);
  p.onEnd = std::move(onEnd);
  playing_[channel] = std::move(p);
  record({clock_.now(), "play", channel, l.file, -1, fadeInMs});
}

// The callbacks go with the old sound uncalled, so a sound that is stopped or replaced gives no
// onEnd.
void SimAudio::vacate(int channel) {
  Playing old = std::move(playing_[channel]);
  playing_[channel] = Playing{};
  if (old.active) drop(old.sound);
}

void SimAudio::drop(Handle sound) {
  auto it = loaded_.find(sound);
  // The count goes down inside this condition. A released sound with 2 users survives the first
  // drop and is erased, with its record, by the second.
  if (it == loaded_.end() || --it->second.users > 0 || !it->second.released) return;
  record({clock_.now(), "release", 0, it->second.file});
  loaded_.erase(it);
}

AudioDevice::Scheduled SimAudio::playAt(Handle sound, int channel, Millis at,
                                        std::function<void(int)> onEnd,
                                        std::function<void(int)> onSkipped) {
  Loaded* l = const_cast<Loaded*>(usable(sound));
  if (!l || channel < 1 || channel > channelCount()) return 0;
  const Millis now = clock_.now();
  AudioRecord r{now, "schedule", channel, l->file};
  r.at = at;
  record(r);
  ++l->users;
  const Scheduled id = nextScheduled_++;
  // The play joins the list first; it then stays there if its instant is ahead or the device
  // stands still, unless it is already too late.
  pending_.push_back({id, sound, channel, at, std::move(onEnd), std::move(onSkipped)});
  if (at > now && !stalledUntil_) return id;
  if (now - at > lateToleranceMs) {
    // Too late already: skipped, and told at the next delivery, never inside this call.
    std::vector<std::function<void()>> told;
    skip(pending_.back(), told);
    pending_.pop_back();
    for (auto& t : told) queued_.emplace_back(id, std::move(t));
  } else if (!stalledUntil_) {
    // Past by at most the tolerance: at once.
    Pending p = std::move(pending_.back());
    pending_.pop_back();
    // start counts the channel as a user before drop gives back the schedule's use, so with no
    // other users the count goes from 1 to 2 and back to 1, not through 0.
    start(p.channel, p.sound, 0, 0, std::move(p.onEnd));
    drop(p.sound);
  }
  return id;
}

void SimAudio::skip(Pending& p, std::vector<std::function<void()>>& calls) {
  AudioRecord r{clock_.now(), "skip", p.channel, loaded_.at(p.sound).file};
  r.at = p.at;
  record(r);
  if (p.onSkipped) calls.push_back([cb = std::move(p.onSkipped), c = p.channel] { cb(c); });
  drop(p.sound);
}

// With two plays on one channel due at 980 and 990, both within the tolerance at 1000, the later
// would cut the earlier at once, so the 980 one is skipped. Two due at the same instant both stay.
void SimAudio::skipLate(Millis now, std::vector<std::function<void()>>& calls) {
  auto ringsNow = [now](const Pending& p) { return p.at <= now && now - p.at <= lateToleranceMs; };
  std::vector<bool> skipped(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    const bool cut = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& o) {
      return o.channel == p.channel && o.at > p.at && ringsNow(o);
    });
    skipped[i] = p.at < now && (!ringsNow(p) || cut);
  }
  std::vector<Pending> kept;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (skipped[i])
      skip(pending_[i], calls);
    else
      kept.push_back(std::move(pending_[i]));
  }
  pending_ = std::move(kept);
}

void SimAudio::stall(Millis ms) {
  const Millis now = clock_.now();
  const Millis until = std::max(stalledUntil_.value_or(now), now + std::max<Millis>(ms, 0));
  // Only the added part of a stall moves the ends. At 1000 with a stall until 1500, stall(800)
  // reaches 1800 and adds 300, while stall(200) adds nothing.
  const Millis longer = until - resumeAt();
  if (longer <= 0) return;
  // Every sound under way is heard that much later.
  for (auto& p : playing_)
    if (p.active && p.endsAt) *p.endsAt += longer;
  stalledUntil_ = until;
}

Millis SimAudio::resumeAt() const {
  return stalledUntil_ ? std::max(*stalledUntil_, clock_.now()) : clock_.now();
}

// Neither onEnd nor onSkipped is called for a cancelled play. One that has already begun is left
// playing.
void SimAudio::cancelScheduled(Scheduled id) {
  std::erase_if(queued_, [id](const auto& q) { return q.first == id; });
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
  if (it == pending_.end()) return;
  Pending p = std::move(*it);
  pending_.erase(it);
  AudioRecord r{clock_.now(), "cancel", p.channel, loaded_.at(p.sound).file};
  r.at = p.at;
  record(r);
  drop(p.sound);
}

void SimAudio::keepOutputReady(bool ready) {
  if (ready == ready_) return;
  ready_ = ready;
  record({clock_.now(), ready ? "ready" : "unready", 0, ""});
}

void SimAudio::setVolume(int channel, float v) {
  if (channel == allChannels) {
    for (auto& x : volumes_) x = v;
  } else if (channel >= 1 && channel <= channelCount()) {
    volumes_[channel] = v;
  }
  record({clock_.now(), "volume", channel == allChannels ? 0 : channel, "", v});
}

float SimAudio::volume(int channel) const {
  return channel >= 1 && channel <= channelCount() ? volumes_[channel] : 0.f;
}

// Pending plays on the channel stay scheduled, and no callback is called.
void SimAudio::stop(int channel) {
  record({clock_.now(), "stop", channel == allChannels ? 0 : channel, ""});
  for (int c = 1; c <= channelCount(); ++c)
    if (channel == allChannels || c == channel) vacate(c);
}

// With no stall, at 1000 and a sound that ends at 1300, a fade of 200 ends it at 1200 with
// onFaded; a fade of 500 leaves the end and onEnd as they were. Fading again keeps the earlier end
// but takes the new callback.
void SimAudio::fadeOut(int channel, int ms, std::function<void(int)> onFaded) {
  record({clock_.now(), "fadeout", channel == allChannels ? 0 : channel, "", -1, ms});
  for (int c = 1; c <= channelCount(); ++c) {
    if ((channel != allChannels && c != channel) || !playing_[c].active) continue;
    Millis end = resumeAt() + std::max(ms, 0);
    Playing& p = playing_[c];
    // A fade never lengthens a sound; one that ends first ends as it would have.
    if (!p.endsAt || *p.endsAt > end || p.fading) {
      p.endsAt = p.fading && p.endsAt && *p.endsAt < end ? p.endsAt : end;
      p.fading = true;
      p.onFaded = onFaded;
    }
  }
}

void SimAudio::release(Handle sound) {
  auto it = loaded_.find(sound);
  if (it == loaded_.end() || it->second.released) return;
  it->second.released = true;
  // Deferred while a channel plays it or a schedule waits for it.
  ++it->second.users;
  // Thanks to the extra use, a sound without users goes from 0 to 1 and back to 0 and is erased
  // here; with one user it waits.
  drop(sound);
}

bool SimAudio::isPlaying(int channel) const {
  return channel >= 1 && channel <= channelCount() && playing_[channel].active;
}

// Ends need no correction for a stall, because stall has already moved them. With nothing but
// endless loops the result is empty.
std::optional<Millis> SimAudio::nextEnd() const {
  std::optional<Millis> best;
  for (const auto& p : playing_)
    if (p.active && p.endsAt && (!best || *p.endsAt < *best)) best = p.endsAt;
  // While the device's clock stands still, nothing scheduled begins before it runs again.
  for (const auto& p : pending_) {
    const Millis at = stalledUntil_ ? std::max(p.at, *stalledUntil_) : p.at;
    if (!best || at < *best) best = at;
  }
  if (!queued_.empty()) best = clock_.now();
  return best;
}

// The callbacks are handed back, not called, so one that plays or stops sounds does so after these
// loops. The clock should already stand at now, since start reads clock_.
std::vector<std::function<void()>> SimAudio::endDue(Millis now) {
  std::vector<std::function<void()>> calls;
  for (auto& [id, call] : queued_) calls.push_back(std::move(call));
  queued_.clear();
  if (stalledUntil_) {
    if (now < *stalledUntil_) return calls;
    stalledUntil_.reset();
    skipLate(now, calls);
  }
  // Ends come first because start would otherwise cut a sound due on the same channel, and its
  // record and onEnd would be lost.
  for (int c = 1; c <= channelCount(); ++c) {
    Playing& p = playing_[c];
    if (!p.active || !p.endsAt || *p.endsAt > now) continue;
    Playing done = std::move(p);
    p = Playing{};
    // A sound faded out has not played to its end: only the fade's own callback comes.
    if (done.fading) {
      if (done.onFaded) calls.push_back([cb = std::move(done.onFaded), c] { cb(c); });
    } else {
      record({now, "ended", c, done.file});
      if (done.onEnd) calls.push_back([cb = std::move(done.onEnd), c] { cb(c); });
    }
    drop(done.sound);
  }
  // Scheduled plays begin after the ends of the same instant, earliest first.
  for (;;) {
    // For equal instants min_element gives the one scheduled first, so on a shared channel the
    // last scheduled is the one that keeps sounding.
    auto due = std::min_element(pending_.begin(), pending_.end(),
                                [](const Pending& a, const Pending& b) { return a.at < b.at; });
    if (due == pending_.end() || due->at > now) break;
    Pending p = std::move(*due);
    pending_.erase(due);
    start(p.channel, p.sound, 0, 0, std::move(p.onEnd));
    drop(p.sound);
  }
  return calls;
}

// Handles and schedule ids go on counting, so those from before the reset do not name a new sound
// or play.
void SimAudio::reset() {
  loaded_.clear();
  pending_.clear();
  queued_.clear();
  stalledUntil_.reset();
  ready_ = false;
  for (auto& p : playing_) p = Playing{};
  for (auto& v : volumes_) v = 1.f;
}

// records_ keeps the whole list and taken_ marks how far it was handed over: with 5 records and
// taken_ at 3, the last two come out.
std::vector<AudioRecord> SimAudio::takeRecords() {
  std::vector<AudioRecord> out(records_.begin() + static_cast<long>(taken_), records_.end());
  taken_ = records_.size();
  return out;
}

void SimSystem::setIdleTimerEnabled(bool enabled) {
  idleEnabled_ = enabled;
  PlatformRecord r{"idle"};
  r.enabled = enabled;
  records_.push_back(r);
}

void SimSystem::sessionRunning(bool running) {
  PlatformRecord r{"session"};
  r.enabled = running;
  records_.push_back(r);
}

void SimSystem::keepAvailable(const std::vector<std::string>& files) {
  for (const std::string& file : files) records_.push_back({"keep", {{"file", file}}});
}

int SimSystem::showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) {
  int id = nextWebView_++;
  webViews_.push_back({id, url, where, notes});
  PlatformRecord r{"webview"};
  r.fields["url"] = url;
  r.box = where;
  records_.push_back(r);
  return id;
}

void SimSystem::removeWebView(int id) {
  std::erase_if(webViews_, [id](const WebViewShown& w) { return w.id == id; });
  records_.push_back(PlatformRecord{"removewebview"});
}

#ifndef LUMIVARA_APP_ID
#error "LUMIVARA_APP_ID must name the app"
#endif

// An empty address means there is no page to open: the request is recorded all the same and the
// result is false.
bool SimSystem::openStorePage(const std::map<std::string, std::string>& request) {
  PlatformRecord r{"storepage"};
  r.fields = request;
  r.opens = storePageAddress(info_.platformName, request, LUMIVARA_APP_ID);
  records_.push_back(r);
  return !r.opens->empty();
}

std::string SimSystem::saveDocument(const std::string& name, const std::string& mimeType,
                                    const std::string& content) {
  documents_[name] = content;
  records_.push_back({"document", {{"name", name}, {"type", mimeType}}});
  return "documents/" + name;
}

void SimSystem::openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) {
  PickedDocument picked = std::move(offered_).value_or(PickedDocument{});
  // Moving the value out leaves the optional filled, so it is emptied by hand. This comes before
  // done, which may then offer or open another document.
  offered_.reset();
  // A text of exactly maxBytes passes: with a limit of 10, 10 bytes are read and 11 are too large.
  if (picked.outcome == PickedDocument::Outcome::Read && picked.text.size() > maxBytes)
    picked = {PickedDocument::Outcome::TooLarge, ""};
  done(std::move(picked));
}

void SimSystem::requestQuit() {
  quit_ = true;
  records_.push_back(PlatformRecord{"quit"});
}

std::vector<PlatformRecord> SimSystem::takeRecords() {
  std::vector<PlatformRecord> out = std::move(records_);
  records_.clear();
  return out;
}

// Exported documents, an unused offer, the texts and the records outlast the process, and web view
// ids go on counting.
void SimSystem::reset() {
  webViews_.clear();
  quit_ = false;
  idleEnabled_ = true;
  statusBarHidden_ = false;
}

}  // namespace lv::sim
