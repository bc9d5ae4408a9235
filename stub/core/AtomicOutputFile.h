#pragma once

#include <string>

#include "TargetFolder.h"
#include "nativefile/NativeSaveFile.h"

namespace ostrune::sfx {

// A file of the extraction written through the program's atomic writer: under a temporary name
// beside its place, synced, and renamed into place when whole (on Windows the rename is written
// through, elsewhere the folder is synced after it). A file that must be new leaves its name
// free until then and is refused if a file of that name has appeared meanwhile.
class AtomicOutputFile : public OutputFile {
 public:
  // Begins the file at path (UTF-8, as the system's file functions take it); name is how the
  // messages show it. Throws SfxError with the system's reason.
  AtomicOutputFile(const std::string& path, std::string name, bool replace);

  void write(const std::uint8_t* data, std::size_t size) override;
  void commit(std::optional<std::int64_t> modified) override;

 private:
  [[noreturn]] void fail(const char* what) const;

  NativeSaveFile save_;
  std::string name_;
  bool replace_;
  std::uint64_t offset_ = 0;
};

}  // namespace ostrune::sfx
