#include "platform/file_system.h"

namespace gauss::platform {

std::unique_ptr<TextFile> open_text(FileSystem& files, const std::string& name) {
  std::unique_ptr<ByteSource> source = files.open(name);
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::move(source));
}

}  // namespace gauss::platform
