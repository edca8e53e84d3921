#include "platform/sdl/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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

std::string SingleInstance::realStorePath(const std::string& storePath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::absolute(storePath, ec);
  if (ec) path = storePath;
  // The store may be a link, even to a file not made yet: what opens is the link's target.
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
  if (ec) return path.lexically_normal().string();
  return (folder / path.filename()).string();
}

SingleInstance::SingleInstance(const std::string& storePath) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(storePath).parent_path(), ec);
  // The lock lies in the store's real folder under its real name, so it is the same file
  // however the store is reached (a linked file, a linked folder, a bind mount of it).
  const std::string real = realStorePath(storePath);
  socketPath_ = real + ".socket";
  int fd = ::open((real + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
  // The listener waits for a request or this byte, nothing else: a quit does not wait for it.
  if (stopFds_[1] >= 0) {
    const char stop = 0;
    while (::write(stopFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
  }
  if (listener_.joinable()) listener_.join();
  for (int& fd : stopFds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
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
  if (::pipe(stopFds_) != 0) {
    ::close(s);
    ::unlink(socketPath_.c_str());
    stopFds_[0] = stopFds_[1] = -1;
    return;
  }
  for (int fd : stopFds_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  socketFd_ = s;
  listener_ = std::thread([this, raise = std::move(raise)] {
    for (;;) {
      pollfd p[2] = {{socketFd_, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (p[1].revents != 0 || (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
      char buf[16];
      ssize_t n = ::recv(socketFd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == static_cast<ssize_t>(sizeof kRaise - 1) &&
          std::memcmp(buf, kRaise, sizeof kRaise - 1) == 0)
        raise();
    }
  });
}

}  // namespace lv::sdl
