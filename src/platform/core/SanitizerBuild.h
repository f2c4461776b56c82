#pragma once

// The sanitizers this build runs under, as gcc (__SANITIZE_ADDRESS__,
// __SANITIZE_THREAD__) and clang (__has_feature) tell them, each 0 or 1:
// KV_ADDRESS_SANITIZER under AddressSanitizer, whose reservations of address
// space rule out a limit on it, and KV_SANITIZER_OWNS_MALLOC under any
// sanitizer whose runtime brings its own malloc (address, thread, memory).
#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KV_ADDRESS_SANITIZER
#define KV_ADDRESS_SANITIZER 0
#endif

#if KV_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#ifndef KV_SANITIZER_OWNS_MALLOC
#define KV_SANITIZER_OWNS_MALLOC 0
#endif
