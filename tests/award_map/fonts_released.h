// The font caches cairo and fontconfig keep for the life of the process, released when the tests
// end, so that the leak check sees only what the program itself keeps.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace duv::testing {

class FontsReleased : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

// Registered once per test program that includes this header.
inline ::testing::Environment* const kFontsReleased = ::testing::AddGlobalTestEnvironment(new FontsReleased);

}  // namespace duv::testing
