// The page's settings store while SQLite's code is still on its way. The web build moves
// SQLite into a module of its own that the page fetches after the first frame (web/wasm-split.py):
// a first visit has no settings file, so nothing needs SQLite before then. Until it is here the
// store holds this run's writes in memory as an empty store would take them; once it is here
// the real store is made and takes them, in the order they came, in one save.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/services.h"

namespace lv::web {

class DeferredStore : public KeyValueStore {
 public:
  // open makes the real store (its caller keeps it); it may run only once ready() says
  // SQLite's code is here. fileExists: there are settings to read, so the store opens at once
  // (the caller has waited for the code); otherwise at the first poll() that finds it here.
  DeferredStore(std::function<KeyValueStore&()> open, std::function<bool()> ready, bool fileExists);
  ~DeferredStore() override;

  KeyValueBox& box(const std::string& name) override;
  // Before the real store is there, a save is one it will make when it is: nothing is lost
  // meanwhile that the browser would have kept (the file lives in the page's memory until the
  // page copies it to IndexedDB, after a save).
  bool save() override;
  // Before the real store is there: back to what the last save left (what the real store will
  // be handed), as a store would go back to its file.
  void revert() override;
  void attach(StoreTables& tables) override;
  void detach(StoreTables& tables) override;
  bool unread() const override { return store_ ? store_->unread() : false; }
  bool retryRead() override { return store_ ? store_->retryRead() : true; }
  StoreTrouble trouble() const override { return store_ ? store_->trouble() : StoreTrouble{}; }
  // Handed to the real store once it is there; told also when its first save brought trouble.
  void onTroubleChanged(std::function<void()> listener) override;

  // Makes the real store once SQLite's code is here; true once it is made.
  bool poll();
  bool open() const { return store_ != nullptr; }

 private:
  class Box;
  void makeStore();

  std::function<KeyValueStore&()> open_;
  std::function<bool()> ready_;
  KeyValueStore* store_ = nullptr;
  std::map<std::string, std::unique_ptr<Box>> boxes_;
  std::vector<Box*> order_;  // the boxes in the order they were asked for
  std::vector<StoreTables*> tables_;
  std::function<void()> troubleChanged_;
  bool saveWanted_ = false;
};

}  // namespace lv::web
