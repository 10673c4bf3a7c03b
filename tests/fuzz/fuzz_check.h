#pragma once

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input; a breach stops the fuzzer like a crash, with the
// input kept.
#define DW_FUZZ_CHECK(condition)                                                                   \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)
