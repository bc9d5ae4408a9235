#include "StdTargetFolder.h"

#include <system_error>

#include "core/AtomicOutputFile.h"
#include "core/SfxError.h"

namespace ostrune::sfx {

std::filesystem::path StdTargetFolder::full(const std::vector<std::string>& path) const {
  std::filesystem::path result = root_;
  for (const std::string& part : path) {
    result /= part;
  }
  return result;
}

TargetFolder::Kind StdTargetFolder::kind(const std::vector<std::string>& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(full(path), error);
  switch (status.type()) {
    case std::filesystem::file_type::not_found:
      return Kind::Missing;
    case std::filesystem::file_type::regular:
      return Kind::File;
    case std::filesystem::file_type::directory:
      return Kind::Folder;
    default:
      return Kind::Other;
  }
}

void StdTargetFolder::makeFolder(const std::vector<std::string>& path) {
  std::error_code error;
  if (!std::filesystem::create_directory(full(path), error) || error) {
    throw SfxError("cannot create the folder " + joinPath(path, '/') + ": " +
                   (error ? error.message() : std::string("it exists")));
  }
}

std::optional<std::uint64_t> StdTargetFolder::freeSpace() {
  std::filesystem::path folder = root_;
  std::error_code error;
  while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path()) {
    folder = folder.parent_path();
  }
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) {
    return std::nullopt;
  }
  return space.available;
}

std::unique_ptr<OutputFile> StdTargetFolder::create(const std::vector<std::string>& path,
                                                    bool replace) {
  return std::make_unique<AtomicOutputFile>(full(path).string(), joinPath(path, '/'), replace);
}

}  // namespace ostrune::sfx
