#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "ui/Dialogs.h"

namespace ostrune {

// One of the two kinds of list file, as its Load and Save commands name it.
struct ListFileKind {
  QString listName;   // "Map List", "Include List"
  QString fileLabel;  // "Map list files", the filter's label
  QString extension;  // "kml", without the dot
};

// The map list file (kml) and the include list file (kil).
ListFileKind mapListFile();
ListFileKind includeListFile();

// What the shared file dialogs show for Load and for Save: the title, AppDir as the initial
// folder, the kind's one filter and default extension; Load empties the name box, Save keeps the
// name last chosen and asks before an existing file is replaced.
FileDialogOptions loadListOptions(const ListFileKind& kind, const QString& appDir);
FileDialogOptions saveListOptions(const ListFileKind& kind, const QString& appDir);

// Asks for the list file to load. A file of another extension is warned about, and then taken
// all the same. nullopt when the user cancels.
std::optional<QString> chooseListFileToLoad(Dialogs& dialogs, const ListFileKind& kind,
                                            const QString& appDir);

// Asks for the file to save to and writes entries there, creating or replacing it. Returns the
// file written, nullopt when the user cancels. Throws UserError("Cannot create file <path>") when
// the file cannot be written; a file that was there then stays as it was.
std::optional<QString> saveListFileAs(Dialogs& dialogs, const ListFileKind& kind,
                                      const QString& appDir, const QStringList& entries);

}  // namespace ostrune
