#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolRun.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune::test {

// One report as the engine sent it.
struct Report {
  int action = 0;
  int code = 0;
  int size = 0;
  std::string text;
};

// One record of what the engine passed over.
struct PassedOverRecord {
  int kind = 0;
  int reason = 0;
  int systemError = 0;
  int specIndex = -1;
  std::string path;
  int detail = 0;
  bool operator==(const PassedOverRecord&) const = default;
};

// One add, as plain values: every file specification has the same root.
struct AddRequest {
  std::string archive;
  std::optional<std::string> root;  // no value: no root directory
  std::vector<std::string> specs;
  bool recurse = false;
  bool keepDirNames = true;
  bool separateDirs = false;
  int level = 9;
  std::optional<std::string> storeSuffixes;
  bool verbose = false;
  bool trace = false;
  bool hiddenFiles = false;
  bool encrypt = false;
  std::optional<std::string> comment;
  std::vector<std::string> excludes;
};

// The record of one add with the texts it points to, and the reports of the call, recorded by
// a callback that finds this object through the record's component field.
class EngineCall {
 public:
  explicit EngineCall(const AddRequest& request);
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

  EngineParams& params() { return params_; }

  // Runs the add through the library's entry point: ZipEngineExec, or ZipEngineExecEx with
  // takeRecords.
  std::int32_t run();

  // The callback answers -1 from the report with this number (counted from 0) on.
  std::optional<std::size_t> stopAt;
  // What is passed over comes as records (into passedOver), not as message reports.
  bool takeRecords = false;
  // Called with each report once it is recorded, on the engine's thread.
  std::function<void(const Report&)> onReport;

  std::vector<Report> reports;
  std::vector<PassedOverRecord> passedOver;

  // The progress reports in short: "files 2, bytes 30 | main/a 10/10 | main/b 20/20 | end",
  // each file with its size and the sum of its byte reports; messages are left out.
  std::string progress() const;
  // The texts and codes of the message reports, in order.
  std::vector<std::string> messages() const;
  std::vector<int> messageCodes() const;

  static std::int32_t ZIPENGINE_CALL record(EngineReport* report);
  static std::int32_t ZIPENGINE_CALL recordPassedOver(const EnginePassedOver* record);

 private:
  std::string archive_;
  std::optional<std::string> root_;
  std::vector<std::string> specs_;
  std::optional<std::string> storeSuffixes_;
  std::optional<std::string> comment_;
  std::vector<std::string> excludes_;
  std::vector<const char*> excludeTexts_;
  std::vector<EngineFileSpec> fileSpecs_;
  EngineParams params_{};
};

// The entry points of the built library, loaded once.
ZipEngineExecFn engineExec();
ZipEngineExecExFn engineExecEx();
GetZipEngineVersionFn engineVersion();

// What other programs make of an archive (expectArchiveValid, in ToolRun.h, tests it).
std::vector<std::string> zipEntries(const QString& archive);              // zipinfo -1
QByteArray entryBytes(const QString& archive, const std::string& entry);  // unzip -p
// The method column of zipinfo for an entry: "stor", "defX", "defN", ...
std::string entryMethod(const QString& archive, const std::string& entry);
// The compressed size zipinfo gives for an entry, -1 when it lists none of that name.
long long entryCompressedSize(const QString& archive, const std::string& entry);

}  // namespace ostrune::test
