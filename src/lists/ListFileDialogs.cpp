#include "lists/ListFileDialogs.h"

#include "files/NativePath.h"
#include "lists/ListFile.h"

namespace ostrune {
namespace {

FileDialogOptions listOptions(const QString& title, const ListFileKind& kind,
                              const QString& appDir) {
  FileDialogOptions options;
  options.title = title;
  options.initialDir = appDir;
  options.filter = QStringLiteral("%1 (*.%2)|*.%2").arg(kind.fileLabel, kind.extension);
  options.defaultSuffix = kind.extension;
  return options;
}

}  // namespace

ListFileKind mapListFile() {
  return {QStringLiteral("Map List"), QStringLiteral("Map list files"), QStringLiteral("kml")};
}

ListFileKind includeListFile() {
  return {QStringLiteral("Include List"), QStringLiteral("Include list files"),
          QStringLiteral("kil")};
}

FileDialogOptions loadListOptions(const ListFileKind& kind, const QString& appDir) {
  FileDialogOptions options =
      listOptions(QStringLiteral("Load %1 From...").arg(kind.listName), kind, appDir);
  options.clearFileName = true;
  return options;
}

FileDialogOptions saveListOptions(const ListFileKind& kind, const QString& appDir) {
  FileDialogOptions options =
      listOptions(QStringLiteral("Save %1 To...").arg(kind.listName), kind, appDir);
  options.clearFileName = false;
  options.confirmOverwrite = true;
  return options;
}

std::optional<QString> chooseListFileToLoad(Dialogs& dialogs, const ListFileKind& kind,
                                            const QString& appDir) {
  std::optional<QString> file = dialogs.openFileName(loadListOptions(kind, appDir));
  if (file && extractFileExt(*file).mid(1).compare(kind.extension, Qt::CaseInsensitive) != 0) {
    dialogs.warning(QStringLiteral("Loading a file with its extension name other than default "
                                   "'%1'\r\nis not suggested. You have been warned!")
                        .arg(kind.extension));
  }
  return file;
}

std::optional<QString> saveListFileAs(Dialogs& dialogs, const ListFileKind& kind,
                                      const QString& appDir, const QStringList& entries) {
  const std::optional<QString> file = dialogs.saveFileName(saveListOptions(kind, appDir));
  if (file) {
    writeListFile(*file, entries);
  }
  return file;
}

}  // namespace ostrune
