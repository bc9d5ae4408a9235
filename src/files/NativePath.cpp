#include "files/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

#include "base/TextCollation.h"
#include "nativefile/SideBySide.h"

namespace ostrune {

QString joinNative(const QString& directory, const QString& name) {
  return directory + QDir::separator() + name;
}

QString withNativeSeparators(QString path) {
  // A path that holds only native separators stays the same text, not a copy of its own: every
  // name of a package comes this way.
  const QChar native = QDir::separator();
  const QChar other = native == QLatin1Char('/') ? QLatin1Char('\\') : QLatin1Char('/');
  if (path.contains(other)) {
    path.replace(other, native);
  }
  return path;
}

namespace {

bool isDelimiter(QChar c) {
#ifdef Q_OS_WIN
  return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':');
#else
  return c == QLatin1Char('/');
#endif
}

// Index of the last delimiter, or -1.
qsizetype lastDelimiter(QStringView path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (isDelimiter(path.at(i))) {
      return i;
    }
  }
  return -1;
}

}  // namespace

QStringView fileExtOf(QStringView path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < lastDelimiter(path)) {
    return {};
  }
  return path.sliced(dot);
}

QStringView fileNameOf(QStringView path) {
  return path.sliced(lastDelimiter(path) + 1);
}

QStringView fileDirOf(QStringView path) {
  qsizetype end = lastDelimiter(path) + 1;  // keeps the delimiter for now
  if (end > 1 && path.at(end - 1) != QLatin1Char(':') && !isDelimiter(path.at(end - 2))) {
    --end;
  }
  return path.first(end);
}

QString extractFileExt(const QString& path) {
  return fileExtOf(path).toString();
}

QString extractFileName(const QString& path) {
  return fileNameOf(path).toString();
}

QString extractFileDir(const QString& path) {
  return fileDirOf(path).toString();
}

namespace {

QString joined(const QString& directory, const QString& name) {
  if (directory.isEmpty()) {
    return name;
  }
  return directory.endsWith(QLatin1Char('/')) ? directory + name
                                              : directory + QLatin1Char('/') + name;
}

QByteArray joinedNative(const QByteArray& directory, const QByteArray& name) {
  if (directory.isEmpty()) {
    return name;
  }
  // Made at its own size: a package's files are each held by such a path.
  const bool separated = directory.endsWith('/');
  QByteArray path;
  path.reserve(directory.size() + (separated ? 0 : 1) + name.size());
  path.append(QByteArrayView(directory));
  if (!separated) {
    path.append('/');
  }
  path.append(QByteArrayView(name));
  return path;
}

// Whether a path in "/" form is a root: "/", a drive ("C:" or "C:/"), or nothing at all (the
// working directory).
bool isRoot(const QString& normal) {
  return normal.isEmpty() || normal == QLatin1String("/") ||
         (normal.size() <= 3 && normal.size() >= 2 && normal.at(1) == QLatin1Char(':'));
}

bool isDots(const QString& name) {
  return name == QLatin1String(".") || name == QLatin1String("..");
}

bool isTrailing(QChar c) {
  return c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// Whether a name ends in a dot or a blank, which Windows drops when it looks the name up.
bool endsTrailing(const QString& name) {
  return !name.isEmpty() && isTrailing(name.back());
}

}  // namespace

QString windowsLookupKey(QStringView name) {
  qsizetype kept = name.size();
  while (kept > 0 && isTrailing(name.at(kept - 1))) {
    --kept;
  }
  return nameKey(kept == 0 ? name : name.first(kept));
}

bool nativeFileNameHasKey(QByteArrayView nativePath, QStringView key) {
  if (!std::all_of(nativePath.begin(), nativePath.end(),
                   [](char c) { return static_cast<uchar>(c) < 0x80; })) {
    return windowsLookupKey(fileNameOf(QFile::decodeName(nativePath.toByteArray()))) == key;
  }
  // ASCII decodes to the same characters, one for each byte, and its key folds A to Z alone.
  qsizetype start = nativePath.size();
  while (start > 0 && !isDelimiter(QLatin1Char(nativePath.at(start - 1)))) {
    --start;
  }
  QByteArrayView name = nativePath.sliced(start);
  qsizetype kept = name.size();
  while (kept > 0 && isTrailing(QLatin1Char(name.at(kept - 1)))) {
    --kept;
  }
  if (kept != 0) {
    name = name.first(kept);
  }
  if (name.size() != key.size()) {
    return false;
  }
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char c = name.at(i);
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (key.at(i) != QLatin1Char(folded)) {
      return false;
    }
  }
  return true;
}

struct CaseInsensitivePaths::Listing {
  bool read = false;  // whether the folder could be listed
  std::vector<DirectoryEntry> entries;
  QHash<QString, qsizetype> exact;  // the entries whose name opens them, by that name
  // The entries by their look-up key: of names alike, one that Windows can hold (no trailing dot
  // or blank) before one it cannot, then one whose name opens it, then the first in name order.
  // Made on the first look-up that the exact names do not answer.
  mutable QHash<QString, qsizetype> byKey;
  mutable bool keyed = false;

  const DirectoryEntry* find(const QString& name) const {
    if (const auto it = exact.constFind(name); it != exact.cend()) {
      return &entries[size_t(*it)];
    }
    if (!keyed) {
      keyed = true;
      makeKeys();
    }
    if (const auto it = byKey.constFind(windowsLookupKey(name)); it != byKey.cend()) {
      return &entries[size_t(*it)];
    }
    return nullptr;
  }

  void makeKeys() const {
    for (qsizetype index = 0; index < qsizetype(entries.size()); ++index) {
      const DirectoryEntry& entry = entries[size_t(index)];
      const QString key = windowsLookupKey(entry.name);
      const auto held = byKey.find(key);
      if (held == byKey.end()) {
        byKey.insert(key, index);
        continue;
      }
      const DirectoryEntry& other = entries[size_t(*held)];
      const bool before = endsTrailing(entry.name) != endsTrailing(other.name)
                              ? endsTrailing(other.name)
                          : entry.foreign != other.foreign ? other.foreign
                                                           : entry.name.compare(other.name) < 0;
      if (before) {
        *held = index;
      }
    }
  }
};

CaseInsensitivePaths::CaseInsensitivePaths() = default;
CaseInsensitivePaths::~CaseInsensitivePaths() = default;

std::shared_ptr<CaseInsensitivePaths::Listing> CaseInsensitivePaths::makeListing(
    const QByteArray& native) {
  auto listing = std::make_shared<Listing>();
  listing->read = listDirectory(native, [&](const DirectoryEntry& entry) {
    if (!entry.foreign) {
      listing->exact.insert(entry.name, qsizetype(listing->entries.size()));
    }
    listing->entries.push_back(entry);
  });
  return listing;
}

std::shared_ptr<const CaseInsensitivePaths::Listing> CaseInsensitivePaths::listing(
    const Found& directory) {
  auto it = listings_.find(directory.native);
  if (it == listings_.end()) {
    it = listings_.insert(directory.native, makeListing(directory.native));
  }
  return *it;
}

void CaseInsensitivePaths::listFoldersOf(const QStringList& paths) {
  // The folders as fileByListing() finds them; those not listed yet are listed side by side.
  std::vector<QByteArray> unlisted;
  QSet<QByteArray> taken;
  QString lastParent;
  QString normal;
  for (const QString& path : paths) {
    normal = QDir::fromNativeSeparators(path);
    const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 == normal.size()) {
      continue;
    }
    const QString parent = slash == 0 ? QStringLiteral("/") : normal.first(slash);
    if (parent == lastParent) {
      continue;
    }
    lastParent = parent;
    const Found directory = isRoot(parent) ? Found{true, parent, nativePathOf(parent), false}
                                           : resolveDirectory(parent);
    if (directory.exists && !listings_.contains(directory.native) &&
        !taken.contains(directory.native)) {
      taken.insert(directory.native);
      unlisted.push_back(directory.native);
    }
  }
  std::vector<std::shared_ptr<Listing>> made(unlisted.size());
  sideBySide(unlisted.size(), 1, 0, [&](size_t i) { made[i] = makeListing(unlisted[i]); });
  for (size_t i = 0; i < unlisted.size(); ++i) {
    listings_.insert(unlisted[i], std::move(made[i]));
  }
}

CaseInsensitivePaths::Found CaseInsensitivePaths::find(const QString& path) {
  if (path.isEmpty()) {
    return {};
  }
  // A path that ends in a separator names a folder: a file of that name does not answer it
  // (the search below takes the name without the separator).
  const QString normal = QDir::fromNativeSeparators(path);
  const bool folder = normal.endsWith(QLatin1Char('/')) && !isRoot(normal);
  if (QFileInfo::exists(path) && (!folder || QFileInfo(path).isDir())) {
    return {true, normal, nativePathOf(path), false};
  }
  Found found = resolveNormal(normal);
  if (!found.exists || (folder && kindOfNativePath(found.native) != EntryKind::Directory)) {
    return {};
  }
  return found;
}

QString CaseInsensitivePaths::resolve(const QString& path) {
  const Found found = find(path);
  if (!found.exists || found.foreign) {
    return {};
  }
  // The exact path comes back as it was given.
  return QDir::fromNativeSeparators(path) == found.text ? path
                                                        : QDir::toNativeSeparators(found.text);
}

QByteArray CaseInsensitivePaths::resolveNative(const QString& path) {
  return find(path).native;
}

QByteArray CaseInsensitivePaths::nativeNameBelow(const QString& root, const QString& relative) {
  // The names between separators; the last one's folder, the text before it, is looked up once
  // for the files of one folder that a batch names one after another.
  QVarLengthArray<QStringView, 8> names;
  qsizetype lastStart = 0;
  for (qsizetype start = 0, end = 0; start < relative.size(); start = end + 1) {
    end = start;
    while (end < relative.size() && relative[end] != QLatin1Char('/') &&
           relative[end] != QLatin1Char('\\')) {
      ++end;
    }
    if (end > start) {
      names.append(QStringView(relative).sliced(start, end - start));
      lastStart = start;
    }
  }
  if (names.isEmpty() || relative.endsWith(QLatin1Char('/')) ||
      relative.endsWith(QLatin1Char('\\')) ||
      std::any_of(names.begin(), names.end(),
                  [](QStringView name) { return name == u"." || name == u".."; })) {
    return {};
  }
  const QStringView folderText = QStringView(relative).first(lastStart);
  if (!lastBelow_ || lastBelow_->root != root || lastBelow_->folderText != folderText) {
    Below below;
    below.root = root;
    below.folderText = folderText.toString();
    Found& current = below.folder;
    current = Found{true, QDir::fromNativeSeparators(root), nativePathOf(root), false};
    below.rootNative = current.native;
    // A batch names many files below one root: the root is looked at once.
    auto known = rootIsFolder_.find(below.rootNative);
    if (known == rootIsFolder_.end()) {
      known = rootIsFolder_.insert(below.rootNative,
                                   kindOfNativePath(below.rootNative) == EntryKind::Directory);
    }
    if (!*known) {
      return {};
    }
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
      current = child(current, names[i].toString());
      if (!current.exists) {
        return {};
      }
    }
    below.listing = listing(below.folder);
    below.relative =
        joinedNative(below.folder.native, QByteArray())
            .mid(below.rootNative.size() +
                 (below.rootNative.isEmpty() || below.rootNative.endsWith('/') ? 0 : 1));
    lastBelow_ = std::move(below);
  }
  if (lastBelow_->listing->read) {
    const DirectoryEntry* entry = lastBelow_->listing->find(names.back().toString());
    return entry == nullptr ? QByteArray() : lastBelow_->relative + entry->native;
  }
  const Found found = child(lastBelow_->folder, names.back().toString());
  if (!found.exists) {
    return {};
  }
  const QByteArray& start = lastBelow_->rootNative;
  return found.native.mid(start.size() + (start.isEmpty() || start.endsWith('/') ? 0 : 1));
}

CaseInsensitivePaths::Found CaseInsensitivePaths::resolveDirectory(const QString& normal) {
  auto it = directories_.constFind(normal);
  if (it == directories_.cend()) {
    const Found found = QFileInfo::exists(normal) ? Found{true, normal, nativePathOf(normal), false}
                                                  : resolveFromRoot(normal);
    it = directories_.insert(normal, found);
  }
  return it.value();
}

CaseInsensitivePaths::Found CaseInsensitivePaths::resolveFromRoot(const QString& normal) {
  // The root, and where the names after it begin.
  const qsizetype first = normal.indexOf(QLatin1Char('/'));
  const QString root = first == 0                                 ? QStringLiteral("/")
                       : first > 0 && isRoot(normal.first(first)) ? normal.first(first)
                                                                  : QString();
  Found current{true, root, nativePathOf(root), false};
  bool asSpelled = true;  // whether the folders so far exist as the path spells them
  bool inFolder = false;  // whether the last name was a "." that found current a folder
  for (qsizetype start = root.isEmpty() ? 0 : first + 1; start < normal.size();) {
    qsizetype end = normal.indexOf(QLatin1Char('/'), start);
    if (end < 0) {
      end = normal.size();
    }
    if (end > start) {
      // The folders known or there as spelled are looked for by the path so far only while
      // the path is spelled as on disk; after that each name is found in its folder's listing,
      // so that a path of many names ("./" after "./") costs no copy of itself at each name.
      if (asSpelled) {
        const QString text = normal.first(end);
        if (const auto known = directories_.constFind(text); known != directories_.cend()) {
          current = known.value();
        } else if (QFileInfo::exists(text)) {
          current = Found{true, text, nativePathOf(text), false};
        } else {
          asSpelled = false;
        }
      }
      if (!asSpelled) {
        // A "." after a "." stays in the folder that the first of them found: its kind is not
        // asked again of the system, which would walk the whole path each time.
        const QString name = normal.sliced(start, end - start);
        const bool stay = name == QLatin1String(".");
        if (!stay || !inFolder) {
          current = child(current, name);
        }
        inFolder = stay;
      }
      if (!current.exists) {
        return {};
      }
    }
    start = end + 1;
  }
  return current;
}

CaseInsensitivePaths::Found CaseInsensitivePaths::child(const Found& directory,
                                                        const QString& name) {
  if (isDots(name)) {
    if (kindOfNativePath(directory.native) != EntryKind::Directory) {
      return {};  // "." and ".." inside a file name nothing
    }
    if (name == QLatin1String(".")) {
      return directory.text.isEmpty() ? Found{true, QStringLiteral("."), QByteArray("."), false}
                                      : directory;
    }
    return {true, joined(directory.text, name), joinedNative(directory.native, ".."),
            directory.foreign};
  }
  const std::shared_ptr<const Listing> names = listing(directory);
  if (!names->read) {
    // A folder that may be passed through but not listed: the exact spelling alone.
    const QByteArray exact = joinedNative(directory.native, nativePathOf(name));
    if (!kindOfNativePath(exact)) {
      return {};
    }
    return {true, joined(directory.text, name), exact, directory.foreign};
  }
  const DirectoryEntry* entry = names->find(name);
  if (entry == nullptr) {
    return {};
  }
  return {true, joined(directory.text, entry->name), joinedNative(directory.native, entry->native),
          directory.foreign || entry->foreign};
}

CaseInsensitivePaths::Found CaseInsensitivePaths::resolveNormal(QString normal) {
  while (normal.size() > 1 && normal.endsWith(QLatin1Char('/')) && !isRoot(normal)) {
    normal.chop(1);
  }
  if (isRoot(normal)) {
    if (normal.isEmpty() || QFileInfo::exists(normal)) {
      return {true, normal, nativePathOf(normal), false};
    }
    return {};
  }
  const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
  const QString parent = slash < 0    ? QString()
                         : slash == 0 ? QStringLiteral("/")
                                      : normal.left(slash);
  // The folder first, once per folder for the whole batch, then the name inside it.
  const Found directory =
      isRoot(parent) ? Found{true, parent, nativePathOf(parent), false} : resolveDirectory(parent);
  if (!directory.exists) {
    return {};
  }
  return child(directory, normal.mid(slash + 1));
}

std::optional<QByteArray> CaseInsensitivePaths::fileByListing(const QString& path) {
  // The same steps as find() and resolveNormal() take for a name inside a folder, with the
  // existence of the exact spelling read from the listing instead of asked of the system.
  const QString normal = QDir::fromNativeSeparators(path);
  const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
  if (slash < 0 || slash + 1 == normal.size()) {
    return std::nullopt;
  }
  const QStringView name = QStringView(normal).sliced(slash + 1);
  if (name == u"." || name == u"..") {
    return std::nullopt;
  }
  const QStringView parent = slash == 0 ? QStringView(u"/") : QStringView(normal).first(slash);
  if (!lastListing_ || parent != lastParent_) {
    lastParent_ = parent.toString();
    lastDirectory_ = isRoot(lastParent_)
                         ? Found{true, lastParent_, nativePathOf(lastParent_), false}
                         : resolveDirectory(lastParent_);
    lastListing_.reset();
    if (!lastDirectory_.exists) {
      return QByteArray();  // no such folder
    }
    lastListing_ = listing(lastDirectory_);
  }
  if (!lastListing_->read) {
    return std::nullopt;  // a folder that may be passed through but not listed
  }
  const DirectoryEntry* entry = lastListing_->find(name.toString());
  if (entry == nullptr || (entry->kind != EntryKind::File && entry->kind != EntryKind::Link)) {
    return QByteArray();
  }
  QByteArray file = joinedNative(lastDirectory_.native, entry->native);
  // A name of a kind other than a link exists as listed; a link exists when its target does.
  if (entry->kind == EntryKind::Link && kindOfNativePath(file) != EntryKind::File) {
    return QByteArray();
  }
  return file;
}

bool CaseInsensitivePaths::isFile(const QString& path) {
  return !nativeFilePath(path).isEmpty();
}

QByteArray CaseInsensitivePaths::nativeFilePath(const QString& path) {
  if (std::optional<QByteArray> listed = fileByListing(path)) {
    return *listed;
  }
  Found found = find(path);
  return found.exists && kindOfNativePath(found.native) == EntryKind::File ? found.native
                                                                           : QByteArray();
}

bool CaseInsensitivePaths::isDirectory(const QString& path) {
  const Found found = find(path);
  return found.exists && kindOfNativePath(found.native) == EntryKind::Directory;
}

QString resolvePathIgnoringCase(const QString& path) {
  return CaseInsensitivePaths().resolve(path);
}

bool fileExistsIgnoringCase(const QString& path) {
  return CaseInsensitivePaths().isFile(path);
}

}  // namespace ostrune
