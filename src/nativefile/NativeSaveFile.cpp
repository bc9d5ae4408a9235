#include "nativefile/NativeSaveFile.h"

#include <algorithm>
#include <random>

#include "nativefile/TemporaryFiles.h"

namespace ostrune {

namespace {

// How much the new file grows between two requests to write it to the disk.
constexpr std::uint64_t writeBackStep = 32u << 20;

}  // namespace

NativeSaveFile::~NativeSaveFile() {
  discard();
}

bool NativeSaveFile::begin(const std::string& path, Replace replace, Durability durability) {
  discard();
  error_.clear();
  failedStep_ = Step::None;
  clearFailure();
  path_ = path;
  replace_ = replace;
  synced_ = durability == Durability::Synced;
  end_ = writeBackFrom_ = 0;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = temporaryName(static_cast<unsigned>(random() % 1000000000u));
    switch (createNew(candidate)) {
      case Create::Created:
        // Locked at once, so that a later run that clears away what dead runs left sees that
        // this one lives. Should such a run have taken the name meanwhile, another is made.
        if (lockOpenFile(handle_) && namesOpenFile(candidate)) {
          temporary_ = candidate;
          return true;
        }
        closeHandle();
        break;
      case Create::Taken:
        break;
      case Create::Failed:
        failedStep_ = Step::Create;
        return false;
    }
  }
  error_ = "Cannot create a temporary file beside it: every name tried is taken";
  failedStep_ = Step::Create;
  return false;
}

bool NativeSaveFile::write(std::uint64_t offset, const void* data, std::size_t size) {
  if (!isOpen()) {
    return false;
  }
  clearFailure();
  if (!writeBytes(offset, data, size)) {
    failedStep_ = Step::Write;
    return false;
  }
  end_ = std::max(end_, offset + size);
  if (synced_ && end_ - writeBackFrom_ >= writeBackStep) {
    startWriteBack(handle_, writeBackFrom_, end_);
    writeBackFrom_ = end_;
  }
  return true;
}

bool NativeSaveFile::setModified(std::int64_t seconds) {
  if (!isOpen()) {
    return false;
  }
  clearFailure();
  if (!setModifiedTime(seconds)) {
    failedStep_ = Step::Time;
    return false;
  }
  return true;
}

bool NativeSaveFile::commit() {
  if (!isOpen()) {
    return false;
  }
  clearFailure();
  // The new file keeps its lock until it has its name: renamed while it is open where the
  // system allows that, it is never a temporary file that nobody holds.
  if ((synced_ && !syncToDisk()) || (!renamesOpenFiles() && !closeHandle())) {
    failedStep_ = Step::Sync;
    discard();
    return false;
  }
  if (!replaceTarget()) {
    failedStep_ = Step::Rename;
    discard();
    return false;
  }
  if (isOpen() && !closeHandle() && !synced_) {
    // A synced file's bytes reached the disk before the rename, so what closing could still
    // report changes nothing about it. An unsynced one may learn only now that its bytes did
    // not all find room (a network file system reports that late): it goes again.
    failedStep_ = Step::Sync;
    temporary_ = path_;
    discard();
    return false;
  }
  temporary_.clear();
  if (synced_) {
    syncFolder();
  }
  releaseFolder();
  return true;
}

std::string NativeSaveFile::temporaryName(unsigned number) const {
  return joinedPath(folderOfPath(path_), temporaryFileName(temporaryStem(fileNameOfPath(path_)),
                                                           std::to_string(number)));
}

std::string NativeSaveFile::temporaryStem(const std::string& name) {
  // Systems allow 255 bytes or UTF-16 units in one name; the number and the marks around it take
  // fewer than 20. Cut where a character begins.
  constexpr std::size_t longest = 200;
  if (name.size() <= longest) {
    return name;
  }
  std::size_t end = longest;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
    --end;
  }
  return name.substr(0, end);
}

void NativeSaveFile::clearFailure() {
  errorCode_ = 0;
  errorReason_.clear();
}

void NativeSaveFile::fail(const char* what, int code) {
  errorCode_ = code;
  errorReason_ = systemReason(code);
  error_ = std::string(what) + ": " + errorReason_;
}

}  // namespace ostrune
