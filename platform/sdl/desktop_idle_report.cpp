#include "platform/sdl/desktop_idle_report.h"

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define LUMIVARA_HAS_RUSAGE 1
#endif

#include <cstdio>

namespace lv::sdl {

namespace {

// CPU seconds used by the whole process so far (every thread, the mixer's included), and its
// peak resident memory in KiB; negative where the system does not tell.
double cpuSeconds() {
#ifdef LUMIVARA_HAS_RUSAGE
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return -1;
  auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
#else
  return -1;
#endif
}

long peakMemoryKiB() {
#ifdef LUMIVARA_HAS_RUSAGE
  rusage u{};
  // Linux reports KiB; macOS bytes.
#if defined(__APPLE__)
  return getrusage(RUSAGE_SELF, &u) == 0 ? static_cast<long>(u.ru_maxrss / 1024) : -1;
#else
  return getrusage(RUSAGE_SELF, &u) == 0 ? static_cast<long>(u.ru_maxrss) : -1;
#endif
#else
  return -1;
#endif
}

}  // namespace

void IdleReport::frameShown(Millis now) {
  ++frames_;
  if (now >= idleFromMs_) ++idleFrames_;
}

void IdleReport::addWakeTimes(WakeTime& wake, Millis now) {
  if (!wanted()) return;
  wake.at(reportAfterMs_);
  if (idleCpuFrom_) return;
  if (now >= idleFromMs_)
    idleCpuFrom_ = cpuSeconds();
  else
    wake.at(idleFromMs_);
}

void IdleReport::print(std::ostream& out) const {
  double idleCpu = idleCpuFrom_ && *idleCpuFrom_ >= 0 ? cpuSeconds() - *idleCpuFrom_ : -1;
  char cpu[32];
  std::snprintf(cpu, sizeof cpu, "%.3f", idleCpu);
  out << "{\"frames\":" << frames_ << ",\"idleFrames\":" << idleFrames_
      << ",\"idleFromMs\":" << idleFromMs_ << ",\"idleCpuSeconds\":" << cpu
      << ",\"peakMemoryKiB\":" << peakMemoryKiB() << ",\"renderer\":\"" << renderer_ << "\"}"
      << std::endl;
}

}  // namespace lv::sdl
