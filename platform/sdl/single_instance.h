// One desktop app per settings file: a lock file beside the store tells a second start that
// the app runs already, and a socket beside it lets that start ask the running one to show
// its window instead.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace lv::sdl {

class SingleInstance {
 public:
  // Takes the lock for the store at storePath; when another process holds it, asks that one
  // to show its window (first() is then false).
  explicit SingleInstance(const std::string& storePath);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool first() const { return first_; }
  // Only for the first instance: raise is called on a thread of its own whenever a later
  // start asks for the window, until this object goes.
  void listen(std::function<void()> raise);
  // Ends the listening; raise is not called any more.
  void stopListening();

  static std::string lockPath(const std::string& storePath) { return storePath + ".lock"; }
  static std::string socketPath(const std::string& storePath) { return storePath + ".socket"; }

 private:
  std::string socketPath_;
  bool first_ = true;
  int lockFd_ = -1;
  int socketFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace lv::sdl
