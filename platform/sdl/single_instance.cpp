#include "platform/sdl/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace lv::sdl {

namespace {

constexpr char kRaise[] = "raise";

// False when the path does not fit a socket address (the running app then simply is not
// asked).
bool address(const std::string& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& storePath) : socketPath_(socketPath(storePath)) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(storePath).parent_path(), ec);
  int fd = ::open(lockPath(storePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock that cannot even be made (a read-only folder) stops no one: the store copes.
  if (fd < 0) return;
  // Held for the process's life and let go by the system however it ends, so a crash leaves
  // no stale lock behind.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return;
  }
  ::close(fd);
  first_ = false;
  sockaddr_un a;
  int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s >= 0 && address(socketPath_, a))
    ::sendto(s, kRaise, sizeof kRaise - 1, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  if (s >= 0) ::close(s);
}

SingleInstance::~SingleInstance() {
  stopListening();
  if (lockFd_ >= 0) ::close(lockFd_);
}

void SingleInstance::stopListening() {
  stop_ = true;
  if (listener_.joinable()) listener_.join();
  if (socketFd_ >= 0) {
    ::close(socketFd_);
    ::unlink(socketPath_.c_str());
    socketFd_ = -1;
  }
}

void SingleInstance::listen(std::function<void()> raise) {
  if (lockFd_ < 0 || socketFd_ >= 0) return;
  sockaddr_un a;
  if (!address(socketPath_, a)) return;
  // A socket left by a run that crashed: this process holds the lock, so it is nobody's.
  ::unlink(socketPath_.c_str());
  int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return;
  }
  socketFd_ = s;
  listener_ = std::thread([this, raise = std::move(raise)] {
    while (!stop_) {
      pollfd p{socketFd_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[16];
      ssize_t n = ::recv(socketFd_, buf, sizeof buf, 0);
      if (n == static_cast<ssize_t>(sizeof kRaise - 1) &&
          std::memcmp(buf, kRaise, sizeof kRaise - 1) == 0)
        raise();
    }
  });
}

}  // namespace lv::sdl
