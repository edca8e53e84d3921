// One desktop app per settings file: a lock file beside the store tells a second start that
// the app runs already, and a socket beside it lets that start ask the running one to show
// its window instead.
#pragma once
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
  // Ends the listening at once; raise is not called any more.
  void stopListening();

  // Where the store really lies: its folder's real path (links followed) and, through any
  // links, the file's own name. Every way to the same store ends there, so the lock and the
  // socket beside it are those of the folder's device and inode and the store's name.
  static std::string realStorePath(const std::string& storePath);
  static std::string lockPath(const std::string& storePath) {
    return realStorePath(storePath) + ".lock";
  }
  static std::string socketPath(const std::string& storePath) {
    return realStorePath(storePath) + ".socket";
  }

 private:
  std::string socketPath_;
  bool first_ = true;
  int lockFd_ = -1;
  int socketFd_ = -1;
  int stopFds_[2] = {-1, -1};  // a byte written to the second wakes the listener to end
  std::thread listener_;
};

}  // namespace lv::sdl
