#pragma once

#include <QString>

#include "ui/FixedDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QFont;
class QFrame;

namespace ostrune {

class Dialogs;
struct SharedState;

// The "SFX Options" dialog: edits the section SFX of the settings file, which Make Zip reads
// when it converts an archive into a self-extracting program: the caption of the extraction
// dialog, a message shown before it and that message's buttons, a command line run after
// extracting, the overwrite mode and the icon. OK writes all six keys; Cancel writes nothing.
// The icon file chosen for "Other" stays in state.CustomIconPath after the dialog closes.
class TSfxForm : public FixedDialog {
  Q_OBJECT

 public:
  TSfxForm(SharedState& state, Dialogs& dialogs, QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* EditCaption;
  QGroupBox* GroupBox4;
  QLineEdit* EditPop;
  QLabel* Label2;
  QRadioButton* RBOk;
  QRadioButton* RBOkCancel;
  QRadioButton* RBYesNo;
  QGroupBox* GroupBox5;
  QLineEdit* EditCommand;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox2;
  QRadioButton* RBConfirm;
  QRadioButton* RBAlways;
  QRadioButton* RBNever;
  QGroupBox* GroupBox3;
  QRadioButton* RBOstrn;
  QRadioButton* RBSfx;
  QRadioButton* RBCustom;
  QPushButton* BtnCustom;
  QLabel* Label3;
  QFrame* Panel1;
  QLabel* ImgIcon;
  QPushButton* BtnCancel;
  QPushButton* BtnOK;

 public slots:
  void RBostrnClick();
  void RBSfxClick();
  void RBCustomClick();
  void BtnCustomClick();
  void BtnOKClick();
  void BtnCancelClick();

 private:
  void FormCreate();
  void createControls();
  // The caption, and the message before the extraction dialog with its buttons.
  void createMessageControls(const QFont& large);
  // The command line to run after extracting, with its help text.
  void createCommandControls(const QFont& large);
  void createOverwriteControls(const QFont& large, const QFont& small);
  // The icon choice and its preview.
  void createIconControls(const QFont& large, const QFont& small);
  // Shows the icon file in the preview. Throws UserError when it cannot be read or is no icon;
  // the preview then keeps what it showed.
  void showIcon(const QString& path);

  SharedState& state_;
  Dialogs& dialogs_;
};

}  // namespace ostrune
