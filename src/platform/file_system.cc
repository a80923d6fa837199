/*
 * Finds words for a failed read and wraps opened sources as text.
 */
#include "platform/file_system.h"

namespace gauss::platform {

Failure read_failure(const ByteSource& source) {
  const auto* file = dynamic_cast<const FileSource*>(&source);
  Failure failure = file != nullptr ? file->read_failure() : Failure();
  // Tests the words, not the number, since a failure may have words with errno 0.
  if (failure.words.empty()) return {0, "a read from it failed"};
  return failure;
}

std::unique_ptr<TextFile> open_text(FileSystem& files, const std::string& name) {
  std::unique_ptr<ByteSource> source = files.open(name);
  // files.failure() still tells why.
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::move(source));
}

}  // namespace gauss::platform
