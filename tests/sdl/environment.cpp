// Registers the headless SDL set-up for every test of this program.
#include "tests/sdl/sdl_support.h"

namespace {
[[maybe_unused]] ::testing::Environment* const headless =
    ::testing::AddGlobalTestEnvironment(new lvtest::HeadlessSdl);
}  // namespace
