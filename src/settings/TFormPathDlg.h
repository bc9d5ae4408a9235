#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ostrune {

class Dialogs;
class TDirectoryListBox;

// The folder picker: a drive box, a directory list, the current folder and a box to create a
// new folder under it. The caller sets the caption (which tells the picker its purpose), may
// hide the new-folder controls (EditDir, BtnCreate) and set a start folder through
// DirectoryListBox, shows it modally, and afterwards takes DirectoryListBox->directory() as the
// choice, however the picker was closed.
class TFormPathDlg : public QDialog {
  Q_OBJECT

 public:
  // The caption that turns on the test for the game's program in OK.
  static QString installDirectoryCaption() {
    return QStringLiteral("Select Kingpin Install Directory");
  }

  // Opens at the process's working directory.
  explicit TFormPathDlg(Dialogs& dialogs, QWidget* parent = nullptr);

  QComboBox* DriveComboBox;
  TDirectoryListBox* DirectoryListBox;
  QLineEdit* EditCurrDir;
  QLineEdit* EditDir;
  QPushButton* BtnCreate;
  QPushButton* BtnOK;

 public slots:
  void BtnCreateClick();
  void BtnOKClick();
  void DirectoryListBoxChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void DriveComboBoxChange(int index);
  void showDriveOfCurrentFolder();

  Dialogs& dialogs_;
  // The last folder visited on each drive, so that choosing a drive returns to it.
  QHash<QString, QString> driveFolders_;
};

}  // namespace ostrune
