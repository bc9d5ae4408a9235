#pragma once

#include <cstdint>
#include <optional>

#include "nativefile/NativeFile.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune::zipengine {

// Why a file of the batch could not be read as it was planned. Such a file is left out of the
// archive and named; it never costs the others their place.
struct ReadFault {
  EnginePassReason reason = EnginePassChanged;
  int systemError = 0;  // the system's error number, for EnginePassUnreadable
};

// Why a planned file did not open (openFound's answer): it is gone, another file or something
// that is no file has taken its name, or the system failed to open it.
ReadFault openFault(NativeFile::Open result, const NativeFile& file);

// The fault of a read that failed.
ReadFault readFault(const NativeFile& file);

// Whether file, read for as much as was planned (readAll), is still the file that was planned:
// its size and change time are still those planned. The fault when it is not: a file that
// changed while it was read would otherwise be stored cut short, or as neither its old bytes
// nor its new ones.
std::optional<ReadFault> changedSincePlanned(NativeFile& file, bool readAll,
                                             const FileState& planned);

}  // namespace ostrune::zipengine
