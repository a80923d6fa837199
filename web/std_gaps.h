// The two C++20 names the WebAssembly toolchain's standard library does not
// have yet, filled in only where it lacks them; the build puts this before
// every unit, so the code itself spells the standard names.
#ifndef GAUSS_WEB_STD_GAPS_H_
#define GAUSS_WEB_STD_GAPS_H_

#ifdef __cplusplus

#include <memory>
#include <type_traits>
#include <version>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
// Only the array form is used: default-initialised, so left unfilled.
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
#endif

}  // namespace std

#endif  // __cplusplus

#endif  // GAUSS_WEB_STD_GAPS_H_
