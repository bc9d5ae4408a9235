#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "archiver/ZipArchiverTypes.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune {

class CaseInsensitivePaths;
class TZipArchiver;

// The parameter record of one add, built from the component's settings for the engine's
// version, together with every text, file specification and exclusion it points to. It owns
// them all for the length of one engine call and frees them when it goes.
class EngineRecord {
 public:
  // Throws std::length_error when an engine older than ZipEngineParamsVersion would need more
  // file specifications than its record holds. paths are the look-ups that find the
  // file specifications' names on disk; null for a fresh set. names, when it holds one for each
  // file specification, are the texts that specOnDisk() makes of those names as the look-ups would
  // find them (TZipArchiver::AddRequest's specNames).
  EngineRecord(const TZipArchiver& archiver, int32_t engineVersion,
               std::shared_ptr<CaseInsensitivePaths> paths = nullptr,
               const std::vector<QByteArray>* names = nullptr);
  ~EngineRecord();
  // The text of a file specification as the engine is handed it when the look-ups found its
  // names on disk (found, in the bytes that the disk holds them in): those names, after the
  // file specification's own leading separator when it has one. Empty when found is.
  static QByteArray specOnDisk(const QString& spec, QByteArray found);

  EngineRecord(const EngineRecord&) = delete;
  EngineRecord& operator=(const EngineRecord&) = delete;

  // What ZipEngineExec is handed.
  void* data();
  // The record, for an engine of ZipEngineParamsVersion or later; null otherwise.
  const EngineParams* params() const { return old_ ? nullptr : &params_; }
  // The record for an older engine; null otherwise.
  const EngineParamsOld* oldParams() const { return old_.get(); }
  const std::vector<EngineFileSpec>& fileSpecs() const { return specs_; }

  // The store suffix list: ".gif:.png:..." for the members of the set, in bit order.
  static QString storeSuffixText(StoreSuffixSet suffixes);

 private:
  // A text that lives as long as the record; null for an empty one when emptyIsNull.
  const char* text(const QString& value, bool emptyIsNull = true);
  // A file specification below root, with the names found on disk in the bytes that the disk
  // holds them in (given as specOnDisk() made it, when it is), for the record's length.
  const char* specText(const QString& spec, const QString& root, const QByteArray* given);

  EngineParams params_{};
  std::unique_ptr<EngineParamsOld> old_;
  std::vector<EngineFileSpec> specs_;
  std::vector<const char*> excludes_;
  std::deque<QByteArray> texts_;
  std::shared_ptr<CaseInsensitivePaths> paths_;  // the look-ups of the file specifications
};

}  // namespace ostrune
