// TORVANE_INLINE marks the few tiny functions that hot loops call (element access, sizes,
// comparisons, token tests): the compiler inlines them even without an optimiser, which
// is how the product builds the engine by default.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define TORVANE_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define TORVANE_INLINE __forceinline
#else
#define TORVANE_INLINE inline
#endif
