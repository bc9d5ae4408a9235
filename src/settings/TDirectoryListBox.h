#pragma once

#include <QListWidget>
#include <QString>

class QKeyEvent;
class QMouseEvent;

namespace ostrune {

class Dialogs;

// A classic directory list: the file-system root, the folders that lead down to the current
// folder, the current folder itself and, indented below it, its subfolders. A double-click on
// an entry, or Enter on the selected one, opens that folder; a single click only highlights.
// Every change of the current folder also makes it the process's working directory, so that
// the list and the working directory always agree, as the classic control did.
class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  // Starts at the process's working directory. A folder that cannot be opened from the list is
  // reported through dialogs' general error box.
  explicit TDirectoryListBox(Dialogs& dialogs, QWidget* parent = nullptr);

  // The current folder in native spelling, without a final separator except at a root.
  const QString& directory() const { return directory_; }

  // Opens folder as the current folder: it becomes the working directory, the list is rebuilt
  // and changed() is emitted. Throws UserError("Cannot open directory <folder>") when the
  // folder cannot be entered; the list then stays as it was.
  void setDirectory(const QString& folder);

  // Reads the subfolders of the current folder again; the current folder stays.
  void refresh();

  // The folder that the entry in row stands for; empty for a row that does not exist.
  QString entryPath(int row) const;
  // The row of the current folder.
  int currentFolderRow() const { return currentFolderRow_; }

  // The file-system root (drive) that an absolute folder lies on, in native spelling: "/" on
  // Linux, "C:\" for a Windows drive.
  static QString driveOf(const QString& folder);

 signals:
  // The current folder has changed.
  void changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void openEntry(int row);
  void rebuild();

  Dialogs& dialogs_;
  QString directory_;
  int currentFolderRow_ = -1;
};

}  // namespace ostrune
