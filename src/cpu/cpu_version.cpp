/*
 * Returns a fixed engine version number, currently 1, for callers.
 */
#include "cpu/cpu_version.h"
namespace cpu {
int engineVersion() { return 1; }
}
