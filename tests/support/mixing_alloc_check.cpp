// A test program's operator new and delete: plain malloc and free, but counted when called on
// a mixing thread (inside the mixer's MixingScope), where nothing may allocate or free. A
// program that linked this fails at its end when anything was counted, naming how much.
// Left out under AddressSanitizer, whose own operator new checks what this would hide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/audio/mixing_thread.h"

#if !defined(__SANITIZE_ADDRESS__)

namespace {

void note() {
  if (lv::audio::onMixingThread())
    lv::audio::allocationsWhileMixing().fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t n) {
  note();
  return std::malloc(n ? n : 1);
}

void* allocateOrThrow(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
  note();
  const auto align = static_cast<std::size_t>(a);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

void release(void* p) {
  if (!p) return;
  note();
  std::free(p);
}

class Check : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_EQ(lv::audio::allocationsWhileMixing().load(), 0u)
        << "the mixing thread allocated or freed memory";
  }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new Check);

}  // namespace

void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = allocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

#endif
