#pragma once

#include <filesystem>

#include "core/TargetFolder.h"

namespace ostrune::sfx {

// The chosen folder over the standard library's file system: the host build's counterpart of
// the stub's Win32 folder, so that the tests extract into real folders. Files are written as the
// stub writes them, through the atomic writer (NativeSaveFile).
class StdTargetFolder : public TargetFolder {
 public:
  explicit StdTargetFolder(std::filesystem::path root) : root_(std::move(root)) {}

  Kind kind(const std::vector<std::string>& path) override;
  void makeFolder(const std::vector<std::string>& path) override;
  std::unique_ptr<OutputFile> create(const std::vector<std::string>& path, bool replace) override;
  std::optional<std::uint64_t> freeSpace() override;

 private:
  std::filesystem::path full(const std::vector<std::string>& path) const;

  std::filesystem::path root_;
};

}  // namespace ostrune::sfx
