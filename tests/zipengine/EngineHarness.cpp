#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <QLibrary>

namespace ostrune::test {

EngineCall::EngineCall(const AddRequest& request)
    : archive_(request.archive),
      root_(request.root),
      specs_(request.specs),
      storeSuffixes_(request.storeSuffixes),
      comment_(request.comment),
      excludes_(request.excludes) {
  for (const std::string& spec : specs_) {
    EngineFileSpec fileSpec{};
    fileSpec.spec = spec.c_str();
    fileSpec.recurse = request.recurse ? 0xFFFF : 0;
    fileSpec.rootDir = root_ ? root_->c_str() : nullptr;
    fileSpecs_.push_back(fileSpec);
  }
  for (const std::string& exclude : excludes_) {
    excludeTexts_.push_back(exclude.c_str());
  }
  const auto flag = [](bool set) { return set ? -1 : 0; };
  params_.component = this;
  params_.componentVersion = ZipEngineComponentVersion;
  params_.callback = &EngineCall::record;
  params_.trace = flag(request.trace);
  params_.storeSuffixes = storeSuffixes_ ? storeSuffixes_->c_str() : nullptr;
  params_.encrypt = flag(request.encrypt);
  params_.hiddenFiles = flag(request.hiddenFiles);
  params_.noSeparateDirs = request.separateDirs ? 0 : -1;
  params_.verbose = flag(request.verbose || request.trace);
  params_.minusOne56 = -1;
  params_.compLevel = request.level;
  params_.noDirNames = request.keepDirNames ? 0 : -1;
  params_.recurse = request.recurse ? 0xFFFF : 0;
  params_.minusOne80 = -1;
  params_.fileSpecCount = static_cast<std::int32_t>(fileSpecs_.size());
  params_.zipFileName = archive_.c_str();
  params_.archiveComment = comment_ ? comment_->c_str() : nullptr;
  params_.fileSpecs = fileSpecs_.data();
  params_.excludeCount = static_cast<std::int32_t>(excludeTexts_.size());
  params_.excludeSpecs = excludeTexts_.empty() ? nullptr : excludeTexts_.data();
  params_.allowUndo = -1;
  params_.seven = 7;
}

std::int32_t EngineCall::run() {
  if (takeRecords) {
    const EngineExecExtras extras{sizeof(EngineExecExtras), nullptr, &EngineCall::recordPassedOver};
    return engineExecEx()(&params_, &extras);
  }
  return engineExec()(&params_);
}

std::int32_t ZIPENGINE_CALL EngineCall::recordPassedOver(const EnginePassedOver* record) {
  auto* call = static_cast<EngineCall*>(record->component);
  call->passedOver.push_back({record->kind, record->reason, record->systemError, record->specIndex,
                              std::string(record->path, record->pathLength), record->detail});
  return 0;
}

std::int32_t ZIPENGINE_CALL EngineCall::record(EngineReport* report) {
  auto* call = static_cast<EngineCall*>(report->component);
  call->reports.push_back({report->action, report->errorCode, report->size, report->text});
  if (call->onReport) {
    call->onReport(call->reports.back());
  }
  return call->stopAt && call->reports.size() > *call->stopAt ? -1 : 0;
}

std::string EngineCall::progress() const {
  std::string text;
  long long bytes = -1;
  const auto endFile = [&] {
    if (bytes >= 0) {
      text += '/';
      text += std::to_string(bytes);
      bytes = -1;
    }
  };
  for (const Report& report : reports) {
    switch (report.action) {
      case EngineActionTotalFiles:
        text += "files " + std::to_string(report.size);
        break;
      case EngineActionTotalBytes:
        text += ", bytes " + std::to_string(report.size);
        break;
      case EngineActionFileBegins:
        endFile();
        text += " | " + report.text + " " + std::to_string(report.size);
        bytes = 0;
        break;
      case EngineActionBytesDone:
        if (bytes < 0) {
          text += " | bytes outside a file";
        } else {
          bytes += report.size;
        }
        break;
      case EngineActionBatchEnd:
        endFile();
        text += " | end";
        break;
      default:
        break;
    }
  }
  endFile();
  return text;
}

std::vector<std::string> EngineCall::messages() const {
  std::vector<std::string> texts;
  for (const Report& report : reports) {
    if (report.action == EngineActionMessage) {
      texts.push_back(report.text);
    }
  }
  return texts;
}

std::vector<int> EngineCall::messageCodes() const {
  std::vector<int> codes;
  for (const Report& report : reports) {
    if (report.action == EngineActionMessage) {
      codes.push_back(report.code);
    }
  }
  return codes;
}

namespace {

QLibrary& library() {
  static QLibrary engine(QStringLiteral(OSTRUNE_ZIPENGINE_PATH));
  if (!engine.isLoaded() && !engine.load()) {
    ADD_FAILURE() << "cannot load the engine: " << engine.errorString().toStdString();
  }
  return engine;
}

}  // namespace

ZipEngineExecFn engineExec() {
  return reinterpret_cast<ZipEngineExecFn>(library().resolve("ZipEngineExec"));
}

ZipEngineExecExFn engineExecEx() {
  return reinterpret_cast<ZipEngineExecExFn>(library().resolve("ZipEngineExecEx"));
}

GetZipEngineVersionFn engineVersion() {
  return reinterpret_cast<GetZipEngineVersionFn>(library().resolve("GetZipEngineVersion"));
}

std::vector<std::string> zipEntries(const QString& archive) {
  std::vector<std::string> names;
  for (const QByteArray& line : zipinfo(archive, QStringLiteral("-1")).split('\n')) {
    if (!line.isEmpty()) {
      names.push_back(line.toStdString());
    }
  }
  return names;
}

QByteArray entryBytes(const QString& archive, const std::string& entry) {
  // unzip takes the name as a pattern: brackets and wildcards are escaped.
  QString pattern;
  for (const QChar c : QString::fromStdString(entry)) {
    if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('*') ||
        c == QLatin1Char('?')) {
      pattern += QLatin1Char('\\');
    }
    pattern += c;
  }
  return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, pattern}, {},
                 QStringLiteral("C.UTF-8"), kZipToolWaitMs)
      .out;
}

namespace {

// The fields of zipinfo's long line for an entry:
// -rw-r--r--  6.3 unx  12 b- 10 stor 26-Dec-21 00:48 name
QList<QByteArray> longListing(const QString& archive, const std::string& entry) {
  for (const QByteArray& line : zipinfo(archive, QStringLiteral("-l")).split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 10 && fields.last().toStdString() == entry) {
      return fields;
    }
  }
  return {};
}

}  // namespace

std::string entryMethod(const QString& archive, const std::string& entry) {
  const QList<QByteArray> fields = longListing(archive, entry);
  return fields.isEmpty() ? std::string() : fields.at(6).toStdString();
}

long long entryCompressedSize(const QString& archive, const std::string& entry) {
  const QList<QByteArray> fields = longListing(archive, entry);
  return fields.isEmpty() ? -1 : fields.at(5).toLongLong();
}

}  // namespace ostrune::test
