#include "cpu/cpu_version.h"

#include <gtest/gtest.h>

// This program links only the plain computer-player library; building it at
// all shows the library needs no Qt.
TEST(CpuLibrary, LinksWithoutQt) { EXPECT_GE(cpu::engineVersion(), 1); }
