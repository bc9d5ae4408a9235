#include "AtomicOutputFile.h"

#include "SfxError.h"

namespace ostrune::sfx {

AtomicOutputFile::AtomicOutputFile(const std::string& path, std::string name, bool replace)
    : name_(std::move(name)), replace_(replace) {
  if (!save_.begin(path,
                   replace ? NativeSaveFile::Replace::Allowed : NativeSaveFile::Replace::Refused)) {
    fail("cannot create ");
  }
}

void AtomicOutputFile::write(const std::uint8_t* data, std::size_t size) {
  if (!save_.write(offset_, data, size)) {
    fail("cannot write ");
  }
  offset_ += size;
}

void AtomicOutputFile::commit(std::optional<std::int64_t> modified) {
  if (modified && !save_.setModified(*modified)) {
    fail("cannot set the time of ");
  }
  if (!save_.commit()) {
    if (save_.failedStep() != NativeSaveFile::Step::Rename) {
      fail("cannot write ");
    }
    // A file that must be new fails here when one of its name has appeared.
    fail(replace_ ? "cannot replace " : "cannot create ");
  }
}

void AtomicOutputFile::fail(const char* what) const {
  const std::string& reason = save_.errorReason();
  throw SfxError(what + name_ + ": " + (reason.empty() ? save_.errorText() : reason));
}

}  // namespace ostrune::sfx
