// Whether this build runs under a sanitizer: it reserves more address space
// than any limit a test sets allows, and slows the work many times.
#ifndef GAUSS_TESTS_SUPPORT_SANITIZED_H_
#define GAUSS_TESTS_SUPPORT_SANITIZED_H_

namespace gauss::testing_support {

constexpr bool kSanitized =
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_SANITIZED_H_
