// A file of its own in the test program's temporary folder, holding the
// bytes it is given, removed at the end.
#ifndef GAUSS_TESTS_SUPPORT_TEMP_FILE_H_
#define GAUSS_TESTS_SUPPORT_TEMP_FILE_H_

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace gauss::testing_support {

class TempFile {
 public:
  // Named for this process as well as the file: test programs of other
  // builds may run beside it in the same temporary folder.
  explicit TempFile(const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("gauss_test_" + std::to_string(process_) + "_" + std::to_string(counter_++) +
               ".txt")) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  static inline const unsigned process_ = std::random_device()();
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_TEMP_FILE_H_
