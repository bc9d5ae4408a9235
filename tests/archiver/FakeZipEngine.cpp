// Built four times: as a whole engine, without ZipEngineExec (FAKE_NO_EXEC), without
// GetZipEngineVersion (FAKE_NO_VERSION) and without ZipEngineExecEx (FAKE_NO_EXTRAS).
#include "FakeZipEngine.h"

#include <cstdio>
#include <cstring>

using ostrune::test::FakeAdd;
using ostrune::test::FakeEngineControl;
using ostrune::test::FakeReport;
using ostrune::test::FakeSpec;

namespace {

// Stands in for the zip engine: an add is copied down, an archive may be written, and a script of
// reports is played to the component's callback. The exported add routines hand their record to
// execute, which works from this one control block, where a test places the script beforehand and
// reads the recording afterwards. The version set here is both what the component is told and what
// decides which record layout execute reads, so it has to be set before the component asks for it.
FakeEngineControl control;

// Keeps a null pointer apart from an empty text, and makes its own copy because the caller's
// buffer need not outlive the add.
[[maybe_unused]] std::optional<std::string> copy(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(text);
}

// A template, because the two record layouts share these field names but are separate types. Texts
// and file specifications are left to execute, which treats them differently for each layout.
template <typename Record>
[[maybe_unused]] void copyCommon(EngineParams& to, const Record& from) {
  to.window = from.window;
  to.component = from.component;
  to.componentVersion = from.componentVersion;
  to.callback = from.callback;
  to.trace = from.trace;
  to.encrypt = from.encrypt;
  to.hiddenFiles = from.hiddenFiles;
  to.volume = from.volume;
  to.reserved40 = from.reserved40;
  to.noSeparateDirs = from.noSeparateDirs;
  to.reserved48 = from.reserved48;
  to.verbose = from.verbose;
  to.minusOne56 = from.minusOne56;
  to.compLevel = from.compLevel;
  to.reserved64 = from.reserved64;
  to.reserved68 = from.reserved68;
  to.noDirNames = from.noDirNames;
  to.recurse = from.recurse;
  to.reserved78 = from.reserved78;
  to.minusOne80 = from.minusOne80;
  to.forceDos = from.forceDos;
  to.move = from.move;
  to.reserved92 = from.reserved92;
  to.update = from.update;
  to.freshen = from.freshen;
  to.reserved104 = from.reserved104;
  to.zipTime = from.zipTime;
  to.reserved112 = from.reserved112;
  to.reserved116 = from.reserved116;
  to.fileSpecCount = from.fileSpecCount;
}

}  // namespace

extern "C" {

// Has no ZIPENGINE_CALL, to match the plain function pointer through which FakeEngine calls it.
ZIPENGINE_EXPORT FakeEngineControl* FakeZipEngineControl() {
  return &control;
}

#ifndef FAKE_NO_VERSION
ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL GetZipEngineVersion(void) {
  ++control.versionCalls;
  return control.version;
}
#endif

}  // extern "C"

namespace {

// Takes the record's layout from control.version alone; a version changed between the component's
// question and its add would have the record misread.
[[maybe_unused]] int32_t execute(void* record, const EngineExecExtras* extras) {
  FakeAdd add;
  add.extras = extras != nullptr;
  if (extras != nullptr) {
    add.mirror = copy(extras->mirror);
    add.takesRecords = extras->passedOver != nullptr;
  }
  EngineCallbackFn callback = nullptr;
  void* component = nullptr;
  const char* zipFileName = nullptr;
  if (control.version < ZipEngineParamsVersion) {
    const auto& old = *static_cast<const EngineParamsOld*>(record);
    add.oldRecord = true;
    copyCommon(add.params, old);
    add.password = copy(old.password);
    add.storeSuffixes = copy(old.storeSuffixes);
    add.zipFileName = copy(old.zipFileName);
    add.oldSeven = old.seven;
    // The old layout holds its specifications in a fixed array, so the loop ends at its capacity
    // even when the stated count is higher.
    for (int32_t i = 0; i < old.fileSpecCount && i < EngineParamsOldSpecCapacity; ++i) {
      add.oldSpecs.push_back(old.specs[i] == nullptr ? std::string("(null)") : old.specs[i]);
    }
    callback = old.callback;
    component = old.component;
    zipFileName = old.zipFileName;
  } else {
    const auto& params = *static_cast<const EngineParams*>(record);
    // The pointers copied here still lead into the component's memory, so the texts are copied one
    // by one below, for reading after the add.
    add.params = params;
    add.password = copy(params.password);
    add.storeSuffixes = copy(params.storeSuffixes);
    add.zipFileName = copy(params.zipFileName);
    add.tempDir = copy(params.tempDir);
    add.archiveComment = copy(params.archiveComment);
    for (int32_t i = 0; i < params.fileSpecCount; ++i) {
      const EngineFileSpec& spec = params.fileSpecs[i];
      add.specs.push_back(
          {copy(spec.spec), copy(spec.password), spec.encrypt, spec.recurse, copy(spec.rootDir)});
    }
    for (int32_t i = 0; i < params.excludeCount; ++i) {
      add.excludes.emplace_back(params.excludeSpecs[i]);
    }
    callback = params.callback;
    component = params.component;
    zipFileName = params.zipFileName;
  }
  // Recorded before the first report goes out, because the answers are appended to this last
  // element.
  control.adds.push_back(add);

  int32_t result = control.result;
  // With results {3, -1} and result 0, three adds return 3, -1 and 0.
  if (!control.results.empty()) {
    result = control.results.front();
    control.results.erase(control.results.begin());
  }
  // An add that reports files added leaves an archive, empty unless one is scripted.
  const std::string written =
      !control.writeArchive.empty() || result <= 0
          ? control.writeArchive
          : std::string("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  // Written before the reports, so a callback already finds the archive. Without a script, a
  // result of 2 leaves the 22 bytes of an empty archive, and a result of 0 leaves the path
  // untouched.
  if (!written.empty() && zipFileName != nullptr) {
    if (std::FILE* out = std::fopen(zipFileName, "wb")) {
      std::fwrite(written.data(), 1, written.size(), out);
      std::fclose(out);
    }
  }
  // The script is copied: a handler may change it for the next add while this one runs.
  const std::vector<FakeReport> reports = control.reports;
  for (const FakeReport& report : reports) {
    if (report.passedOver) {
      // A skipped record adds no answer, so answers can be shorter than the script.
      if (extras == nullptr || extras->passedOver == nullptr) {
        continue;
      }
      const EnginePassedOver passed{component,          report.errorCode,  report.reason,
                                    report.systemError, report.specIndex,  report.detail,
                                    report.text.data(), report.text.size()};
      const int32_t answer = extras->passedOver(&passed);
      control.adds.back().answers.push_back(answer);
      // Stopping drops the remaining reports but leaves the result as chosen above.
      if (answer == -1) {
        break;
      }
      continue;
    }
    EngineReport sent{};
    sent.component = component;
    sent.fromAdd = 1;
    sent.action = report.action;
    sent.errorCode = report.errorCode;
    sent.size = report.size;
    // The last byte stays zero from the initialisation, which ends a shorter text; a text of full
    // width or more is copied again below, over that byte too.
    std::strncpy(sent.text, report.text.c_str(), EngineReportTextSize - 1);
    // A text of the full width has no terminator, as the field allows.
    if (report.text.size() >= size_t(EngineReportTextSize)) {
      std::memcpy(sent.text, report.text.data(), EngineReportTextSize);
    }
    const int32_t answer = callback(&sent);
    control.adds.back().answers.push_back(answer);
    if (answer == -1) {
      break;
    }
  }
  return result;
}

}  // namespace

extern "C" {

#ifndef FAKE_NO_EXEC
// Passes no extras, so scripted records of passed over files are not sent on this path.
ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExec(void* record) {
  return execute(record, nullptr);
}
#if !defined(FAKE_NO_EXTRAS)
ZIPENGINE_EXPORT int32_t ZIPENGINE_CALL ZipEngineExecEx(void* record,
                                                        const EngineExecExtras* extras) {
  return execute(record, extras);
}
#endif
#endif

}  // extern "C"
