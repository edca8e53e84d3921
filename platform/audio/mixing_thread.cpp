/*
 * Keeps a nesting depth per thread, raised and lowered by scopes, beside one allocation counter
 * that all threads share.
 */
#include "platform/audio/mixing_thread.h"

namespace lv::audio {

namespace {
thread_local int mixingDepth = 0;
}

bool onMixingThread() { return mixingDepth > 0; }

MixingScope::MixingScope() { ++mixingDepth; }

MixingScope::~MixingScope() { --mixingDepth; }

std::atomic<std::uint64_t>& allocationsWhileMixing() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

}  // namespace lv::audio
