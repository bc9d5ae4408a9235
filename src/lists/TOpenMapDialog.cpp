#include "lists/TOpenMapDialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "base/UserError.h"
#include "lists/TFileListBox.h"
#include "lists/TFilterComboBox.h"

namespace ostrune {

TOpenMapDialog::TOpenMapDialog(QWidget* parent) : FixedDialog(QSize(337, 265), parent) {
  Label1 = new QLabel(QStringLiteral("Available Maps:"), this);
  Label1->setGeometry(8, 8, 233, 13);

  FileListBox = new TFileListBox(this);
  FileListBox->setGeometry(8, 24, 233, 201);
  Label1->setBuddy(FileListBox);
  setWindowTitle(caption());

  FilterComboBox = new TFilterComboBox(
      QStringLiteral("All map files (*.bsp;*.map)|*.bsp;*.map|Map sources (*.map)|*.map|"
                     "Compiled maps (*.bsp)|*.bsp"),
      this);
  FilterComboBox->setGeometry(8, 232, 233, 21);
  FilterComboBox->setFileList(FileListBox);

  Button1 = new QPushButton(QStringLiteral("Open"), this);
  Button1->setGeometry(256, 24, 73, 25);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setGeometry(256, 56, 73, 25);
  connect(Button1, &QPushButton::clicked, this, &TOpenMapDialog::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TOpenMapDialog::Button2Click);
}

void TOpenMapDialog::pointAt(const QString& folder) {
  if (folder.isEmpty()) {
    return;
  }
  if (!QFileInfo(folder).isDir()) {
    throw UserError(QStringLiteral("Cannot open directory %1").arg(folder));
  }
  FileListBox->setDirectory(folder);
}

QString TOpenMapDialog::caption() const {
  return QStringLiteral("Open/Add Maps - ") + FileListBox->directory();
}

void TOpenMapDialog::showEvent(QShowEvent* event) {
  FileListBox->refresh();
  setWindowTitle(caption());
  FixedDialog::showEvent(event);
}

void TOpenMapDialog::Button1Click() {
  accept();
}

void TOpenMapDialog::Button2Click() {
  reject();
}

}  // namespace ostrune
