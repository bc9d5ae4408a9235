#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrune {

class Dialogs;
struct SharedState;

// The Directories dialog ("Setup Directories"): shows the three directories of the settings
// file, lets the user choose each through the folder picker, and on OK writes them to the
// section Path and sets the shared values. It has no Cancel; OK closes it only when all three
// fields are filled.
class TFormPath : public QDialog {
  Q_OBJECT

 public:
  TFormPath(SharedState& state, Dialogs& dialogs, QWidget* parent = nullptr);

  QLineEdit* EditInstall;
  QLineEdit* EditMap;
  QLineEdit* EditOutput;
  QPushButton* BtnInstall;
  QPushButton* BtnMap;
  QPushButton* BtnOutput;
  QPushButton* BtnOK;

 public slots:
  void BtnInstallClick();
  void BtnMapClick();
  void BtnOutputClick();
  void BtnOKClick();

 private:
  void FormCreate();
  // Shows the folder picker with caption, with or without its new-folder controls, opened at
  // start (or at the working directory when start is empty); returns its folder when it closes.
  QString chooseFolder(const QString& caption, bool newFolderControls, const QString& start);
  // Sets field to the folder chosen in the picker with its new-folder controls, opened at the
  // field's folder when it exists, else at the install directory's when the field is empty and
  // that exists.
  void chooseFolderFor(QLineEdit& field, const QString& caption);
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  SharedState& state_;
  Dialogs& dialogs_;
};

}  // namespace ostrune
