// Marks the code that runs on the mixing thread, where nothing may allocate or free memory (a
// wait for the allocator's lock is a gap in the sound): a test build's operator new asks
// onMixingThread() and counts what it is asked for there.
#pragma once
#include <atomic>
#include <cstdint>

namespace lv::audio {

// True between a MixingScope's construction and destruction on this thread.
bool onMixingThread();

class MixingScope {
 public:
  MixingScope();
  ~MixingScope();
  MixingScope(const MixingScope&) = delete;
  MixingScope& operator=(const MixingScope&) = delete;
};

// What a checking allocator counts: allocations and frees made on a mixing thread.
std::atomic<std::uint64_t>& allocationsWhileMixing();

}  // namespace lv::audio
