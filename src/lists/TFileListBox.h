#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace ostrune {

// A classic file list: the ordinary files of one folder whose names match a mask, sorted by name
// with letter case ignored, each with a small icon, several selectable at once (Shift and Ctrl).
// Folders, hidden files and special files (devices, FIFOs, sockets) are not listed. A mask holds
// one or more patterns separated by ";" ("*.bsp;*.map"), matched without regard to letter case,
// as the Windows file system does; "*.*" matches every name, with a dot or without.
class TFileListBox : public QListWidget {
  Q_OBJECT

 public:
  // Lists the process's working directory with the mask "*.*".
  explicit TFileListBox(QWidget* parent = nullptr);

  const QString& directory() const { return directory_; }
  // Lists folder. Naming the folder already listed leaves the listing and its selection as they
  // are; another folder is read anew, which drops the selection. A folder that cannot be read
  // lists nothing.
  void setDirectory(const QString& folder);

  const QString& mask() const { return mask_; }
  // Lists with mask; a new mask reads the folder anew, which drops the selection.
  void setMask(const QString& mask);

  // Whether names whose bytes are not in the file-name encoding (an old archive's Windows-1252,
  // as unzip leaves it) are listed too, shown decoded as the program decodes such names. Off,
  // such a name is not offered, since no text opens it; the include dialog lists them, since
  // what it picks is found on disk as the game finds names, by their Windows spelling.
  void setListsForeignNames(bool listed);

  // The names of the selected files, top to bottom.
  QStringList selectedFileNames() const;

  // Reads the folder again, as it is now: the files that are still there stay selected, and the
  // list stays scrolled to the name it showed at the top.
  void refresh();

 private:
  void readFileNames();

  QString directory_;
  QString mask_;
  bool listsForeignNames_ = false;
};

}  // namespace ostrune
