#include "archiver/EngineRecord.h"

#include <array>
#include <stdexcept>

#include "archiver/TZipArchiver.h"
#include "files/NativePath.h"

namespace ostrune {
namespace {

constexpr int32_t kYes = -1;
constexpr int32_t kNo = 0;
constexpr uint16_t kRecurse = 0xFFFF;
// A "<" in a file specification sets this entry's encryption flag to this value.
constexpr int32_t kEntryEncrypt = 0xFFFF;
constexpr qsizetype kPasswordLength = 80;
constexpr int32_t kEngineFirstOfNewFields = 160;

int32_t flag(bool on) {
  return on ? kYes : kNo;
}

const std::array<const char*, kStoreSuffixCount> kSuffixTexts = {
    "gif", "png", "z",   "zip", "zoo", "arc", "lzh",  "arj", "taz",
    "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar", "exe",
};

// The fields that both record layouts share, from the first to zipFileName.
template <typename Record>
void fillCommon(Record& record, const TZipArchiver& archiver, EngineCallbackFn callback) {
  const AddOpts options = archiver.AddOptions;
  record.window = archiver.Unattended ? nullptr : archiver.mainWindow();
  record.component = const_cast<TZipArchiver*>(&archiver);
  record.componentVersion = ZipEngineComponentVersion;
  record.callback = callback;
  record.trace = flag(archiver.Trace);
  record.encrypt = flag(options.testFlag(AddEncrypt));
  record.hiddenFiles = flag(options.testFlag(AddHiddenFiles));
  record.volume = flag(options.testFlag(AddVolume));
  record.noSeparateDirs = options.testFlag(AddSeparateDirs) ? kNo : kYes;
  record.verbose = flag(archiver.Verbose || archiver.Trace);
  record.minusOne56 = -1;
  record.compLevel = archiver.AddCompLevel;
  record.noDirNames = options.testFlag(AddDirNames) ? kNo : kYes;
  record.recurse = options.testFlag(AddRecurseDirs) ? kRecurse : 0;
  record.minusOne80 = -1;
  record.forceDos = flag(options.testFlag(AddForceDOS));
  record.move = flag(options.testFlag(AddMove));
  record.update = flag(options.testFlag(AddUpdate));
  record.freshen = flag(options.testFlag(AddFreshen) && !options.testFlag(AddUpdate));
  record.zipTime = flag(options.testFlag(AddZipTime));
  record.fileSpecCount = int32_t(archiver.FSpecArgs.size());
}

}  // namespace

QString EngineRecord::storeSuffixText(StoreSuffixSet suffixes) {
  QStringList parts;
  for (int bit = 0; bit < kStoreSuffixCount; ++bit) {
    if (suffixes.testFlag(AddStoreSuffixEnum(1u << bit))) {
      parts.append(QLatin1Char('.') + QLatin1String(kSuffixTexts[size_t(bit)]));
    }
  }
  return parts.join(QLatin1Char(':'));
}

const char* EngineRecord::specText(const QString& spec, const QString& root,
                                   const QByteArray* given) {
  // The engine is handed the names of the file as the disk spells them, found as the contents
  // table found it: a name that is not UTF-8 on disk (an old archive's Windows-1252) is named by
  // its bytes, and a name written with trailing dots or blanks by the file's own name. What the
  // look-up does not find goes as it was written, for the engine to report.
  // A given text is shared with the caller's, not copied.
  QByteArray found =
      given != nullptr ? *given : specOnDisk(spec, paths_->nativeNameBelow(root, spec));
  if (found.isEmpty()) {
    return text(spec, false);
  }
  texts_.push_back(std::move(found));
  return texts_.back().constData();
}

QByteArray EngineRecord::specOnDisk(const QString& spec, QByteArray found) {
  if (found.isEmpty() ||
      !(spec.startsWith(QLatin1Char('/')) || spec.startsWith(QLatin1Char('\\')))) {
    return found;
  }
  // Made at its own size: the texts of a package's files are all held while it is packed.
  QByteArray text;
  text.reserve(found.size() + 1);
  text.append(spec.front().toLatin1());
  text.append(QByteArrayView(found));
  return text;
}

const char* EngineRecord::text(const QString& value, bool emptyIsNull) {
  if (value.isEmpty() && emptyIsNull) {
    return nullptr;
  }
  texts_.push_back(value.toUtf8());
  return texts_.back().constData();
}

EngineRecord::~EngineRecord() = default;

EngineRecord::EngineRecord(const TZipArchiver& archiver, int32_t engineVersion,
                           std::shared_ptr<CaseInsensitivePaths> paths,
                           const std::vector<QByteArray>* names)
    : paths_(paths ? std::move(paths) : std::make_shared<CaseInsensitivePaths>()) {
  const EngineCallbackFn callback = &TZipArchiver::EngineCallback;
  const char* password = text(archiver.Password.left(kPasswordLength));
  const char* suffixes = text(storeSuffixText(archiver.AddStoreSuffixes));

  if (engineVersion < ZipEngineParamsVersion) {
    if (archiver.FSpecArgs.size() > EngineParamsOldSpecCapacity) {
      throw std::length_error("this zip engine takes at most 4097 files at once");
    }
    old_ = std::make_unique<EngineParamsOld>();
    fillCommon(*old_, archiver, callback);
    old_->password = password;
    old_->storeSuffixes = suffixes;
    old_->zipFileName = text(archiver.ZipFileName(), false);
    old_->seven = 7;
    qsizetype i = 0;
    for (const QString& spec : archiver.FSpecArgs) {
      old_->specs[i++] = text(spec, false);
    }
    return;
  }

  fillCommon(params_, archiver, callback);
  params_.password = password;
  params_.storeSuffixes = suffixes;
  params_.zipFileName = text(archiver.ZipFileName(), false);
  params_.tempDir = text(archiver.TempDir);

  // Every file specification starts from the record's recursion, encryption and password; a prefix
  // ">" turns recursion on and "|" off, and a "<" ends the file specification: what follows it is
  // this entry's own password.
  const char* root = text(archiver.RootDir());
  specs_.reserve(size_t(archiver.FSpecArgs.size()));
  const bool named = names != nullptr && names->size() == size_t(archiver.FSpecArgs.size());
  for (const QString& entry : archiver.FSpecArgs) {
    EngineFileSpec spec{};
    spec.recurse = params_.recurse;
    spec.encrypt = params_.encrypt;
    spec.password = password == nullptr ? nullptr : text(QString::fromUtf8(password));
    qsizetype start = 0;
    if (entry.startsWith(QLatin1Char('>'))) {
      spec.recurse = kRecurse;
      start = 1;
    } else if (entry.startsWith(QLatin1Char('|'))) {
      spec.recurse = 0;
      start = 1;
    }
    qsizetype end = entry.size();
    const qsizetype lessThan = entry.indexOf(QLatin1Char('<'));
    if (lessThan >= 0) {
      spec.encrypt = kEntryEncrypt;
      spec.password = text(entry.mid(lessThan + 1));
      end = lessThan;
    }
    spec.spec = specText(entry.mid(start, std::max<qsizetype>(end - start, 0)), archiver.RootDir(),
                         named ? &(*names)[specs_.size()] : nullptr);
    spec.rootDir = root;
    specs_.push_back(spec);
  }
  params_.fileSpecs = specs_.data();

  if (engineVersion >= kEngineFirstOfNewFields) {
    params_.archiveComment = text(archiver.ArchiveComment);
    params_.archiveOnly = archiver.AddOptions.testFlag(AddArchiveOnly) ? 1 : 0;
    params_.resetArchive = archiver.AddOptions.testFlag(AddResetArchive) ? 1 : 0;
    for (const QString& exclude : archiver.FSpecArgsExcl) {
      excludes_.push_back(text(exclude, false));
    }
    params_.excludeCount = int32_t(excludes_.size());
    params_.excludeSpecs = excludes_.empty() ? nullptr : excludes_.data();
    params_.allowUndo = flag(archiver.HowToDelete == htdAllowUndo);
    params_.codePage = archiver.CodePage == cpOEM ? 2 : 0;
  }
  params_.seven = 7;
}

void* EngineRecord::data() {
  if (old_) {
    return old_.get();
  }
  return &params_;
}

}  // namespace ostrune
