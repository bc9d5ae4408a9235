#pragma once

#include <QString>

#include "ui/FixedDialog.h"

class QLabel;
class QPushButton;

namespace ostrune {

class TFileListBox;
class TFilterComboBox;

// The "Open/Add Maps..." dialog: the map files of one folder, a filter box and Open and Cancel.
// It cannot change folders; the main window points it at the default map directory before each
// showing, and its caption names the folder ("Open/Add Maps - /games/kingpin/main/maps"). It is
// made once and kept, so its filter carries over from one showing to the next, and, while the
// folder stays the same, its selection and scroll position too. Each showing reads the folder
// again, so a map compiled since the last one is there.
class TOpenMapDialog : public FixedDialog {
  Q_OBJECT

 public:
  // The file list starts at the process's working directory.
  explicit TOpenMapDialog(QWidget* parent = nullptr);

  // Points the file list at folder; an empty folder leaves it where it is. Throws
  // UserError("Cannot open directory <folder>") when folder is not a directory; the list then
  // stays as it was.
  void pointAt(const QString& folder);

  QLabel* Label1;
  TFileListBox* FileListBox;
  TFilterComboBox* FilterComboBox;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // "Open/Add Maps - " and the folder listed.
  QString caption() const;
};

}  // namespace ostrune
