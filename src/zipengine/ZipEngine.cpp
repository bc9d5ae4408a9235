#include "zipengine/ZipEngine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "zipengine/ArchiveWriter.h"
#include "zipengine/BatchPlanner.h"
#include "zipengine/ReportChannel.h"

namespace ostrune::zipengine {

namespace {

// The deflate level that a caller's level 1 to 9 asks for. The strongest, 9, is libdeflate's
// level 10: on the mixed trees of the packing benchmark it makes archives 3.6 % smaller than its
// level 9 (0.955 of zip -9's) for 2.4 times the processor time, which every core brings back to
// about 0.15 of zip -9's time; levels 11 and 12 take 20 and 45 % longer again for another 0.2 %.
int deflateLevel(int level) {
  return level >= 9 ? 10 : std::max(level, 1);
}

bool isEmpty(const char* text) {
  return text == nullptr || *text == '\0';
}

// What the record asks for that this engine cannot do safely: such an add is refused.
std::string refusal(const EngineParams& params) {
  // The encryption flag or an entry's password asks for it; the archive's password alone does not.
  bool encrypted = params.encrypt != 0;
  for (std::int32_t i = 0; i < params.fileSpecCount; ++i) {
    encrypted = encrypted || !isEmpty(params.fileSpecs[i].password);
  }
  if (encrypted) {
    return "Encryption is not supported.";
  }
  if (params.excludeCount > 0) {
    return "Lists of files to leave out are not supported.";
  }
  return {};
}

// The options this engine leaves aside: none of them can lose or expose a file.
std::string ignoredOptions(const EngineParams& params) {
  const std::pair<bool, const char*> options[] = {
      {params.move != 0, "move"},
      {params.update != 0, "update"},
      {params.freshen != 0, "freshen"},
      {params.zipTime != 0, "archive time"},
      {params.forceDos != 0, "DOS names"},
      {params.volume != 0, "volume label"},
      {params.archiveOnly != 0, "archive bit only"},
      {params.resetArchive != 0, "reset archive bit"},
  };
  std::string names;
  for (const auto& [set, name] : options) {
    if (set) {
      names += names.empty() ? "" : ", ";
      names += name;
    }
  }
  return names;
}

}  // namespace

std::int32_t ZipEngine::exec(const EngineParams& params) {
  ReportChannel reports(params.callback, params.component, passedOver_);
  if (params.seven != 7 || params.fileSpecCount < 0 ||
      (params.fileSpecCount > 0 && params.fileSpecs == nullptr) ||
      (params.excludeCount > 0 && params.excludeSpecs == nullptr)) {
    reports.message(EngineMessageBadParams,
                    "The add's parameter record is not one this engine reads. Nothing was added.");
    return 0;
  }
  if (isEmpty(params.zipFileName)) {
    reports.message(EngineMessageBadParams, "No archive name was given. Nothing was added.");
    return 0;
  }
  const std::string archivePath = params.zipFileName;
  if (const std::string why = refusal(params); !why.empty()) {
    reports.message(EngineMessageUnsupported,
                    why + " Nothing was added to \"" + archivePath + "\".");
    return 0;
  }
  if (const std::string names = ignoredOptions(params); !names.empty()) {
    reports.message(EngineMessageUnsupported, "Options not supported, left aside: " + names + ".");
  }

  try {
    return add(params, archivePath, reports);
  } catch (const std::exception& failure) {
    // Out of memory, or threads that cannot be started: the archive was not written.
    reports.message(EngineMessageArchiveFailed, std::string("The add broke off: ") +
                                                    failure.what() + ". Nothing was added to \"" +
                                                    archivePath + "\".");
    reports.send(EngineActionBatchEnd, 0);
    return 0;
  }
}

std::int32_t ZipEngine::add(const EngineParams& params, const std::string& archivePath,
                            ReportChannel& reports) {
  const int level = std::clamp<int>(params.compLevel, 0, 9);
  const bool verbose = params.verbose != 0 || params.trace != 0;
  BatchOptions options;
  options.keepDirNames = params.noDirNames == 0;
  options.hiddenFiles = params.hiddenFiles != 0;
  options.verbose = verbose;
  options.storeAll = level == 0;
  options.storeSuffixes = BatchPlanner::parseSuffixes(params.storeSuffixes);
  options.archivePath = archivePath;
  options.threads = limits_.threads;
  std::vector<PlannedFile> files;
  {
    // The planner, with the folders it listed, is done with once it has given the files.
    BatchPlanner planner(std::move(options), reports);
    planner.reserve(std::size_t(std::max<std::int32_t>(params.fileSpecCount, 0)));
    for (std::int32_t i = 0; i < params.fileSpecCount; ++i) {
      planner.expect(params.fileSpecs[i].spec, params.fileSpecs[i].rootDir);
    }
    for (std::int32_t i = 0; i < params.fileSpecCount && !reports.stopRequested(); ++i) {
      const EngineFileSpec& spec = params.fileSpecs[i];
      planner.add(spec.spec, spec.rootDir, spec.recurse != 0);
    }
    files = planner.takeFiles();
  }
  std::int32_t added = 0;
  if (!reports.stopRequested() && sendTotals(files, reports)) {
    if (files.empty()) {
      if (verbose) {
        reports.message(EngineMessageNotice, "No files to add.");
      }
    } else {
      WriteOptions write;
      write.level = deflateLevel(level);
      write.separateDirs = params.noSeparateDirs == 0 && params.noDirNames == 0;
      write.comment = isEmpty(params.archiveComment) ? "" : params.archiveComment;
      write.trace = params.trace != 0;
      write.mirror = mirror_;
      added = writeLeavingOutChanges(archivePath, files, write, reports);
    }
  } else {
    reports.message(EngineMessageCancelled,
                    "Stopped on request. Nothing was added to \"" + archivePath + "\".");
  }
  reports.send(EngineActionBatchEnd, 0);
  return added;
}

bool ZipEngine::sendTotals(const std::vector<PlannedFile>& files, ReportChannel& reports) {
  std::uint64_t bytes = 0;
  for (const PlannedFile& file : files) {
    bytes += file.size;
  }
  return reports.send(EngineActionTotalFiles, files.size()) &&
         reports.send(EngineActionTotalBytes, bytes);
}

std::int32_t ZipEngine::writeLeavingOutChanges(const std::string& archivePath,
                                               std::vector<PlannedFile>& files,
                                               const WriteOptions& write, ReportChannel& reports) {
  // A file that changed, went or was replaced while it was read gives the write up before
  // anything of it is committed; it is told as passed over, and the archive is written again
  // without it, its count and bytes told anew. So the archive never holds an entry cut short,
  // and one such file never costs the others their place. Each round leaves out at least one
  // file, so the rounds end.
  for (;;) {
    ArchiveWriter writer(archivePath, limits_, reports, makeSaveFile_);
    const std::int32_t added = writer.write(files, write);
    if (writer.leftOut().empty()) {
      return added;
    }
    std::vector<bool> leave(files.size(), false);
    for (const ArchiveWriter::LeftOut& out : writer.leftOut()) {
      const PlannedFile& file = *out.file;
      leave[std::size_t(&file - files.data())] = true;
      reports.passOver(
          passedOverFile(out.fault.reason, file.shownName, out.fault.systemError, file.specIndex));
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!leave[i]) {
        if (kept != i) {
          files[kept] = std::move(files[i]);
        }
        ++kept;
      }
    }
    files.resize(kept);
    if (files.empty()) {
      return 0;
    }
    if (reports.stopRequested() || !sendTotals(files, reports)) {
      reports.message(EngineMessageCancelled,
                      "Stopped on request. Nothing was added to \"" + archivePath + "\".");
      return 0;
    }
  }
}

}  // namespace ostrune::zipengine
