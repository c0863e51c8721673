// Whether this build runs under AddressSanitizer (scripts/test-sanitized.sh). A test
// that cannot run there skips with its reason:
//   if (kAddressSanitizer) GTEST_SKIP() << "why";
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
