#include "platform/web/deferred_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <variant>

namespace lv::web {

namespace {

// A stored number, or the number a decimal text spells; 0 for anything else (as the store
// adds to a value).
double numberOf(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? *d : 0;
  const std::string& t = std::get<std::string>(v);
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  return end && end != t.c_str() && *end == '\0' && std::isfinite(d) ? d : 0;
}

}  // namespace

// One box: this run's writes, in order, until the real store's box takes them; then that box.
// Meanwhile it reads as the store's box would: an addition held within its bounds at once,
// and at a save summed onto the value as saved, within the bounds it came with last.
class DeferredStore::Box : public KeyValueBox {
 public:
  Box(DeferredStore& store, std::string name) : store_(store), name_(std::move(name)) {}

  std::optional<StoreValue> get(const std::string& key) const override {
    if (real_) return real_->get(key);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const StoreValue& value) override {
    if (real_) return real_->set(key, value);
    values_[key] = value;
    unsaved_.insert(key);
    additions_.erase(key);
    writes_.push_back({key, value, false, 0, 0, 0});
  }
  void add(const std::string& key, double delta, double minimum, double maximum) override {
    if (real_) return real_->add(key, delta, minimum, maximum);
    auto it = values_.find(key);
    const double base = it == values_.end() ? 0 : numberOf(it->second);
    values_[key] = StoreValue{std::clamp(base + delta, minimum, maximum)};
    writes_.push_back({key, StoreValue{0.0}, true, delta, minimum, maximum});
    // A value set and not saved yet carries the sum itself.
    if (unsaved_.count(key)) return;
    Addition& a = additions_[key];
    a.delta += delta;
    a.minimum = minimum;
    a.maximum = maximum;
  }
  bool save() override {
    if (real_) return real_->save();
    return store_.save();
  }
  std::map<std::string, StoreValue> all() const override { return real_ ? real_->all() : values_; }

  // What a save would leave in the file, and read from it.
  void saved() {
    for (const std::string& key : unsaved_) saved_[key] = values_[key];
    for (const auto& [key, a] : additions_) {
      auto it = saved_.find(key);
      const double base = it == saved_.end() ? 0 : numberOf(it->second);
      values_[key] = saved_[key] = StoreValue{std::clamp(base + a.delta, a.minimum, a.maximum)};
    }
    unsaved_.clear();
    additions_.clear();
    savedWrites_ = writes_.size();
  }
  // Back to what the last save left: the writes since are not handed over either.
  void revert() {
    values_ = saved_;
    unsaved_.clear();
    additions_.clear();
    writes_.resize(savedWrites_);
  }

  // The real store's box takes this run's writes.
  void handOver(KeyValueStore& store) {
    real_ = &store.box(name_);
    for (const Write& w : writes_) {
      if (w.addition)
        real_->add(w.key, w.delta, w.minimum, w.maximum);
      else
        real_->set(w.key, w.value);
    }
    writes_.clear();
    savedWrites_ = 0;
    values_.clear();
    saved_.clear();
  }

 private:
  struct Write {
    std::string key;
    StoreValue value;
    bool addition;
    double delta, minimum, maximum;
  };
  struct Addition {
    double delta = 0, minimum = 0, maximum = 0;
  };
  DeferredStore& store_;
  std::string name_;
  KeyValueBox* real_ = nullptr;
  std::map<std::string, StoreValue> values_, saved_;
  std::set<std::string> unsaved_;
  std::map<std::string, Addition> additions_;
  std::vector<Write> writes_;
  std::size_t savedWrites_ = 0;  // how many of writes_ the last save took
};

DeferredStore::DeferredStore(std::function<KeyValueStore&()> open, std::function<bool()> ready,
                             bool fileExists)
    : open_(std::move(open)), ready_(std::move(ready)) {
  if (fileExists) makeStore();
}

DeferredStore::~DeferredStore() = default;

void DeferredStore::makeStore() {
  store_ = &open_();
  for (StoreTables* t : tables_) store_->attach(*t);
  for (Box* b : order_) b->handOver(*store_);
  if (troubleChanged_) store_->onTroubleChanged(troubleChanged_);
  // A save that fails here is the real store's to tell (its trouble()), as any later one; the
  // screen shown hears of it now, since no save it made returned it.
  if (std::exchange(saveWanted_, false) && !store_->save() && troubleChanged_) troubleChanged_();
}

void DeferredStore::onTroubleChanged(std::function<void()> listener) {
  troubleChanged_ = std::move(listener);
  if (store_) store_->onTroubleChanged(troubleChanged_);
}

bool DeferredStore::poll() {
  if (!store_ && ready_()) makeStore();
  return store_ != nullptr;
}

KeyValueBox& DeferredStore::box(const std::string& name) {
  auto& b = boxes_[name];
  if (!b) {
    b = std::make_unique<Box>(*this, name);
    order_.push_back(b.get());
    if (store_) b->handOver(*store_);
  }
  return *b;
}

bool DeferredStore::save() {
  if (store_) return store_->save();
  saveWanted_ = true;
  for (Box* b : order_) b->saved();
  return true;
}

void DeferredStore::revert() {
  if (store_) return store_->revert();
  // The boxes go back to their last save. The tables keep what they hold for the real store's
  // first save: they only know the saves that reached a file, and a save before it is here
  // never fails, so nothing since one of them is asked to be dropped.
  for (Box* b : order_) b->revert();
}

void DeferredStore::attach(StoreTables& tables) {
  tables_.push_back(&tables);
  if (store_)
    store_->attach(tables);
  else
    tables.opened(nullptr);  // no file yet
}

void DeferredStore::detach(StoreTables& tables) {
  tables_.erase(std::remove(tables_.begin(), tables_.end(), &tables), tables_.end());
  if (store_)
    store_->detach(tables);
  else
    tables.opened(nullptr);
}

}  // namespace lv::web
