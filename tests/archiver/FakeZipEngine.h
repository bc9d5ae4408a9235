#pragma once

// A zip engine library for the archive component's tests: it answers its version, copies
// everything an add hands it (the record and every text it points to) and plays a script of
// reports back to the component's callback, stopping when the callback asks it to. Built without
// ZipEngineExecEx (FAKE_NO_EXTRAS), it is an older engine, which tells in words what it passed
// over. The test
// keeps the library loaded itself and reaches this control block through FakeZipEngineControl,
// so the recording outlives the component's own load and release.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zipengine/ZipEngineApi.h"

namespace ostrune::test {

// One report that the fake engine sends; with passedOver, a record of what it passed over
// (its errorCode the kind, its text the path), sent only to a component that takes records.
struct FakeReport {
  int32_t action = 0;
  int32_t size = 0;
  std::string text;
  int32_t errorCode = 0;
  bool passedOver = false;
  int32_t reason = 0;
  int32_t systemError = 0;
  int32_t specIndex = -1;
  int32_t detail = 0;
};

// One file specification as it was handed over.
struct FakeSpec {
  std::optional<std::string> spec;
  std::optional<std::string> password;
  int32_t encrypt = 0;
  uint16_t recurse = 0;
  std::optional<std::string> rootDir;
};

// One add as it was handed over.
struct FakeAdd {
  bool oldRecord = false;
  EngineParams params{};  // for an old record, the fields the two layouts share
  std::optional<std::string> password;
  std::optional<std::string> storeSuffixes;
  std::optional<std::string> zipFileName;
  std::optional<std::string> tempDir;
  std::optional<std::string> archiveComment;
  std::vector<FakeSpec> specs;
  std::vector<std::string> excludes;
  std::vector<std::string> oldSpecs;  // an old record's file specification texts
  int32_t oldSeven = 0;
  std::vector<int32_t> answers;  // the callback's answer to each report sent
  bool extras = false;           // called through ZipEngineExecEx
  std::optional<std::string> mirror;
  bool takesRecords = false;  // the extras named a routine for records
};

struct FakeEngineControl {
  // What the engine does.
  int32_t version = 160;
  int32_t result = 0;               // what ZipEngineExec returns
  std::vector<int32_t> results;     // when not empty, what the next adds return, in turn
  std::vector<FakeReport> reports;  // sent in order during each add
  std::string writeArchive;         // when not empty, written to the archive's path; when empty, an
                             // empty archive is written there by an add that returns more than 0
  // What it saw.
  int versionCalls = 0;
  std::vector<FakeAdd> adds;

  void reset() { *this = FakeEngineControl(); }
};

}  // namespace ostrune::test

extern "C" ZIPENGINE_EXPORT ostrune::test::FakeEngineControl* FakeZipEngineControl();
