#include "platform/file_system.h"

namespace gauss::platform {

std::string read_failure(const ByteSource& source) {
  const auto* file = dynamic_cast<const FileSource*>(&source);
  std::string words = file != nullptr ? file->read_failure() : std::string();
  return words.empty() ? "a read from it failed" : words;
}

std::unique_ptr<TextFile> open_text(FileSystem& files, const std::string& name) {
  std::unique_ptr<ByteSource> source = files.open(name);
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::move(source));
}

}  // namespace gauss::platform
