#pragma once

// VESK_ADDRESS_SANITIZER is defined in address-sanitizer builds (gcc and
// clang), which then have the sanitizer's interface for marking memory
// unusable (ASAN_POISON_MEMORY_REGION) and asking about it.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef VESK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
