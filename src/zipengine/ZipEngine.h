#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zipengine/ArchiveFile.h"
#include "zipengine/ArchiveWriter.h"
#include "zipengine/BatchPlanner.h"
#include "zipengine/EngineLimits.h"
#include "zipengine/ReportChannel.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune::zipengine {

// One add of the zip engine: the files that an EngineParams record names go into its archive,
// with the reports the caller's callback expects, in this order: the messages about files that
// are passed over (or their records), the batch's file count (5) and byte count (6), for each file
// "a file begins" (1) and its bytes (2), and the batch's end (3). A file found not as planned
// when it was read is told as passed over, and the count, the bytes and the files follow again
// without it. The callback answering -1 stops the add, and then nothing is added.
class ZipEngine {
 public:
  // makeSaveFile makes the file each new archive is written to; empty for the real one.
  explicit ZipEngine(EngineLimits limits = {}, SaveFileMaker makeSaveFile = {})
      : limits_(limits), makeSaveFile_(std::move(makeSaveFile)) {}

  // The number of files added; 0 when the archive was not written.
  std::int32_t exec(const EngineParams& params);
  // The add also writes a copy of the new archive to path (WriteOptions::mirror).
  void setMirror(std::string path) { mirror_ = std::move(path); }
  // What the add passes over goes to callback as records, instead of message reports.
  void setPassedOver(EnginePassedOverFn callback) { passedOver_ = callback; }

 private:
  std::int32_t add(const EngineParams& params, const std::string& archivePath,
                   ReportChannel& reports);
  // The batch's count and bytes (5 and 6); false when the caller asked to stop.
  static bool sendTotals(const std::vector<PlannedFile>& files, ReportChannel& reports);
  // Writes files into the archive, leaving out each that was not as planned when it was read
  // (and taking it off files); the number added.
  std::int32_t writeLeavingOutChanges(const std::string& archivePath,
                                      std::vector<PlannedFile>& files, const WriteOptions& write,
                                      ReportChannel& reports);

  EngineLimits limits_;
  SaveFileMaker makeSaveFile_;
  std::string mirror_;
  EnginePassedOverFn passedOver_ = nullptr;
};

}  // namespace ostrune::zipengine
