// Environment variables in tests, on every host: setting and clearing them,
// and the flags CI sets for the tests.
#ifndef GAUSS_TESTS_SUPPORT_ENVIRONMENT_H_
#define GAUSS_TESTS_SUPPORT_ENVIRONMENT_H_

#include <cstdlib>
#include <string>

namespace gauss::testing_support {

// On Windows an empty value clears the variable.
inline void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void clear_environment(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// True where the variable is set to 1.
inline bool environment_flag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] == '1' && v[1] == '\0';
}

// The tests run under an emulator (qemu, Wine), as CI says: large samples
// shrink to keep the run short.
inline bool emulated() { return environment_flag("GAUSS_EMULATED"); }

// The sweeps over every single are asked for (they take minutes).
inline bool exhaustive() { return environment_flag("GAUSS_EXHAUSTIVE"); }

// The number corpus must be there (as in CI): its absence fails the test
// that reads it instead of skipping it.
inline bool corpus_required() { return environment_flag("GAUSS_REQUIRE_CORPUS"); }

// Where the number corpus is: GAUSS_CORPUS_DIR from the environment, else
// the place beside the repository the build was told of.
inline std::string corpus_dir(const char* built_in) {
  const char* v = std::getenv("GAUSS_CORPUS_DIR");
  return v != nullptr && v[0] != '\0' ? v : built_in;
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_ENVIRONMENT_H_
