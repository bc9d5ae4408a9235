#include "settings/TFormPath.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "files/IniFile.h"
#include "settings/PathSettings.h"
#include "settings/TDirectoryListBox.h"
#include "settings/TFormPathDlg.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"
#include "ui/FormWindow.h"
#include "ui/HandlerGuard.h"

namespace ostrune {
namespace {

// The space between the dialog's edge and its controls, as the fields keep it on the right.
constexpr int kMargin = 8;

bool isExistingDirectory(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

TFormPath::TFormPath(SharedState& state, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Setup Directories"));
  setFont(formFont());
  setFixedSize(425, 128);

  // One row: a label that ends at x 129, the read-only field and its "..." button. The label
  // keeps the dialog's margin on its left: the longest caption, narrowed to fit, would touch the
  // edge.
  auto addRow = [this](int top, const QString& caption, QLineEdit*& field,
                       QPushButton*& button) -> QLabel* {
    auto* label = new QLabel(caption, this);
    label->setGeometry(kMargin, top, 129 - kMargin, 21);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field = new QLineEdit(this);
    field->setGeometry(136, top, 249, 21);
    field->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setGeometry(392, top, 25, 21);
    return label;
  };
  QLabel* installLabel =
      addRow(12, QStringLiteral("Kingpin Install Directory:"), EditInstall, BtnInstall);
  QPalette red = installLabel->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  installLabel->setPalette(red);
  QLabel* mapLabel = addRow(36, QStringLiteral("Default Map Directory:"), EditMap, BtnMap);
  QLabel* outputLabel =
      addRow(60, QStringLiteral("Default Output Directory:"), EditOutput, BtnOutput);
  // The longest caption, narrowed to fit, sets the face of all three.
  fitTextsToWidth({installLabel, mapLabel, outputLabel},
                  {installLabel->text(), mapLabel->text(), outputLabel->text()});

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(176, 96, 75, 25);

  connectHandler(BtnInstall, &QPushButton::clicked, this, dialogs, [this] { BtnInstallClick(); });
  connectHandler(BtnMap, &QPushButton::clicked, this, dialogs, [this] { BtnMapClick(); });
  connectHandler(BtnOutput, &QPushButton::clicked, this, dialogs, [this] { BtnOutputClick(); });
  connectHandler(BtnOK, &QPushButton::clicked, this, dialogs, [this] { BtnOKClick(); });

  FormCreate();
  centreOnPrimaryScreen(*this, size());
}

void TFormPath::FormCreate() {
  // The fields show what the file holds now, which may differ from the shared values when the
  // file was edited by hand since start-up.
  const DirectorySettings stored = readDirectorySettings(IniFile(settingsFilePath(state_.AppDir)));
  EditInstall->setText(stored.GameInstallDir);
  EditOutput->setText(stored.DefaultOutputDir);
  EditMap->setText(stored.DefaultMapDir);
}

QString TFormPath::chooseFolder(const QString& caption, bool newFolderControls,
                                const QString& start) {
  TFormPathDlg picker(dialogs_, this);
  picker.setWindowTitle(caption);
  if (!newFolderControls) {
    picker.EditDir->hide();
    picker.BtnCreate->hide();
  }
  if (!start.isEmpty()) {
    picker.DirectoryListBox->setDirectory(start);
  }
  picker.exec();
  // However the picker was closed, its opened folder is the choice.
  return picker.DirectoryListBox->directory();
}

void TFormPath::BtnInstallClick() {
  const QString start = isExistingDirectory(EditInstall->text()) ? EditInstall->text() : QString();
  EditInstall->setText(chooseFolder(TFormPathDlg::installDirectoryCaption(), false, start));
  if (EditMap->text().isEmpty()) {
    EditMap->setText(suggestedMapDir(EditInstall->text()));
  }
}

void TFormPath::chooseFolderFor(QLineEdit& field, const QString& caption) {
  QString start;
  if (isExistingDirectory(field.text())) {
    start = field.text();
  } else if (isExistingDirectory(EditInstall->text()) && field.text().isEmpty()) {
    start = EditInstall->text();
  }
  field.setText(chooseFolder(caption, true, start));
}

void TFormPath::BtnMapClick() {
  chooseFolderFor(*EditMap, QStringLiteral("Select Default Map Directory"));
}

void TFormPath::BtnOutputClick() {
  chooseFolderFor(*EditOutput, QStringLiteral("Select Default Output Directory"));
}

void TFormPath::BtnOKClick() {
  if (EditInstall->text().isEmpty()) {
    dialogs_.error(QStringLiteral("Incomplete Kingpin Install Directory!"));
    return;
  }
  if (EditOutput->text().isEmpty()) {
    dialogs_.error(QStringLiteral("Incomplete Output Directory!"));
    return;
  }
  if (EditMap->text().isEmpty()) {
    dialogs_.error(QStringLiteral("Incomplete Map Directory!"));
    return;
  }
  // Each shared value follows its key at once: when a later write fails, the keys already
  // written and their shared values agree.
  IniFile settings(settingsFilePath(state_.AppDir));
  settings.writeString(PathSettings::kSection, PathSettings::kGameInstallDir, EditInstall->text());
  state_.GameInstallDir = EditInstall->text();
  settings.writeString(PathSettings::kSection, PathSettings::kDefaultOutputDir, EditOutput->text());
  state_.DefaultOutputDir = EditOutput->text();
  settings.writeString(PathSettings::kSection, PathSettings::kDefaultMapDir, EditMap->text());
  state_.DefaultMapDir = EditMap->text();
  accept();
}

void TFormPath::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QMargins frame = windowFrameMargins(*this);
  centreOnPrimaryScreen(*this, size().grownBy(frame));
}

void TFormPath::keyPressEvent(QKeyEvent* event) {
  // There is no Cancel: Escape does not close the dialog.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ostrune
