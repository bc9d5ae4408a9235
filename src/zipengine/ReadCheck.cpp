/*
 * Turns the outcome of opening, reading and checking a planned file into a ReadFault. Only
 * EnginePassUnreadable carries a system error number; the other reasons carry 0.
 */
#include "zipengine/ReadCheck.h"

namespace ostrune::zipengine {

ReadFault openFault(NativeFile::Open result, const NativeFile& file) {
  switch (result) {
    case NativeFile::Open::Missing:
      return {EnginePassNotFound, 0};
    case NativeFile::Open::NotRegular:
      return {EnginePassChanged, 0};
    case NativeFile::Open::Failed:
      // Another file under the name, or a failure that the system names.
      return file.errorNumber() == 0 ? ReadFault{EnginePassChanged, 0}
                                     : ReadFault{EnginePassUnreadable, file.errorNumber()};
    case NativeFile::Open::Opened:
    case NativeFile::Open::Denied:
      break;
  }
  return {EnginePassUnreadable, file.errorNumber()};
}

ReadFault readFault(const NativeFile& file) {
  return {EnginePassUnreadable, file.errorNumber()};
}

std::optional<ReadFault> changedSincePlanned(NativeFile& file, bool readAll,
                                             const FileState& planned) {
  // A short read settles it before the system is asked, so a file that shrank is told as changed
  // even when its state can no longer be read.
  if (!readAll) {
    return ReadFault{EnginePassChanged, 0};
  }
  const std::optional<FileState> now = file.currentState();
  if (!now) {
    return readFault(file);
  }
  if (*now != planned) {
    return ReadFault{EnginePassChanged, 0};
  }
  // No value means that size and change time both still match.
  return std::nullopt;
}

}  // namespace ostrune::zipengine
