#pragma once

#include <string>

#include "core/TargetFolder.h"

namespace ostrune::sfx {

// The chosen folder through the Win32 file functions. Paths are taken with the "\\?\" prefix,
// so that long paths work and Windows changes no name: the core has already refused every
// name that Windows would read otherwise. Files are written through the atomic writer
// (AtomicOutputFile).
class Win32TargetFolder : public TargetFolder {
 public:
  // folder: as the user typed it or the settings give it; it is made full ("." and ".."
  // resolved, relative to the current folder). Throws SfxError when it cannot be.
  explicit Win32TargetFolder(const std::wstring& folder);

  // The full folder, without a final backslash except for a drive's root.
  const std::wstring& folder() const { return folder_; }

  // Creates the folder itself and every missing parent; throws SfxError.
  void makeRoot();

  Kind kind(const std::vector<std::string>& path) override;
  void makeFolder(const std::vector<std::string>& path) override;
  std::unique_ptr<OutputFile> create(const std::vector<std::string>& path, bool replace) override;
  std::optional<std::uint64_t> freeSpace() override;

 private:
  std::wstring full(const std::vector<std::string>& path) const;
  // The length of the drive or share that root_ begins with, without the backslash after it:
  // "\\?\D:", "\\?\UNC\server\share".
  std::size_t rootLength() const;

  std::wstring folder_;
  std::wstring root_;  // with the long-path prefix
};

}  // namespace ostrune::sfx
