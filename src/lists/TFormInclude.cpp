#include "lists/TFormInclude.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "analysis/IncludeRules.h"
#include "base/UserError.h"
#include "lists/IncludeDir.h"
#include "lists/TFileListBox.h"
#include "lists/TFilterComboBox.h"
#include "settings/TDirectoryListBox.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace ostrune {
namespace {

const QStringList kSorryLines = {
    QString(),
    QStringLiteral("Sorry folks!"),
    QStringLiteral("Please stay in "),
    QStringLiteral("Kingpin install "),
    QStringLiteral("directory, click "),
    QStringLiteral("here bring you "),
    QStringLiteral("back."),
};

const QStringList kUsageLines = {
    QStringLiteral("<MAP> will be replaced with the map file name with no extension, and apply "
                   "to "),
    QStringLiteral("each of maps in map lists when produce custom lists. '/' or '\\' are both "
                   "accepted. "),
    QStringLiteral("Notice: the rule is case insensitive."),
    QStringLiteral("Ex:"),
    QStringLiteral("/main/maps/Readme_<Map>.txt"),
    QStringLiteral("/main/pics\\<MAP>.pcx"),
};

// A read-only text without a border, on the window's background, as the dialog's notes are.
QLabel* note(const QStringList& lines, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // "<MAP>" is text, not markup
  label->setText(lines.join(QLatin1Char('\n')));
  label->setWordWrap(true);
  return label;
}

}  // namespace

TFormInclude::TFormInclude(SharedState& state, QListWidget& includeList, QStringList mapList,
                           Dialogs& dialogs, QWidget* parent)
    : FixedDialog(QSize(481, 409), parent),
      state_(state),
      includeList_(includeList),
      mapList_(std::move(mapList)),
      dialogs_(dialogs) {
  DirectoryListBox = new TDirectoryListBox(dialogs, this);
  DirectoryListBox->setGeometry(8, 8, 225, 217);

  FileListBox = new TFileListBox(this);
  FileListBox->setGeometry(240, 8, 233, 193);
  // What is picked here is found on disk as the game finds it, also by a Windows-1252 name.
  FileListBox->setListsForeignNames(true);
  FilterComboBox = new TFilterComboBox(
      QStringLiteral("All files (*.*)|*.*|Text files (*.txt)|*.txt|"
                     "Map files (*.bsp;*.map)|*.bsp;*.map|Targa files (*.tga)|*.tga|"
                     "PCX files (*.pcx)|*.pcx|Model files (*.md2;*.mdx)|*.md2;*.mdx"),
      this);
  FilterComboBox->setGeometry(240, 204, 233, 21);
  FilterComboBox->setFileList(FileListBox);

  MemoSorry = note(kSorryLines, this);
  MemoSorry->setGeometry(240, 8, 233, 217);
  MemoSorry->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont sorryFont(QStringLiteral("Arial"));
  sorryFont.setPixelSize(19);
  MemoSorry->setFont(sorryFont);
  MemoSorry->setCursor(Qt::PointingHandCursor);
  MemoSorry->installEventFilter(this);

  GroupBox1 = new QGroupBox(QStringLiteral("OR...Specify Include Rule Here"), this);
  GroupBox1->setGeometry(8, 232, 465, 137);
  EditRule = new QLineEdit(GroupBox1);
  EditRule->setGeometry(8, 20, 369, 21);
  BtnAdd = new QPushButton(QStringLiteral("Add"), GroupBox1);
  BtnAdd->setGeometry(384, 18, 73, 25);
  MemoUsage = note(kUsageLines, GroupBox1);
  MemoUsage->setGeometry(8, 48, 449, 84);
  MemoUsage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(312, 376, 75, 25);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setGeometry(398, 376, 75, 25);

  // The file list follows the directory list before the dialog looks at the new folder.
  connect(DirectoryListBox, &TDirectoryListBox::changed, this,
          [this] { FileListBox->setDirectory(DirectoryListBox->directory()); });
  connect(DirectoryListBox, &TDirectoryListBox::changed, this,
          &TFormInclude::DirectoryListBoxChange);
  connectHandler(BtnOK, &QPushButton::clicked, this, dialogs, [this] { BtnOKClick(); });
  connectHandler(BtnAdd, &QPushButton::clicked, this, dialogs, [this] { BtnAddClick(); });
  connectHandler(BtnCancel, &QPushButton::clicked, this, dialogs, [this] { BtnCancelClick(); });
}

void TFormInclude::openAtInstallDirectory() {
  setWindowTitle(QStringLiteral("Also Include..."));
  if (state_.GameInstallDir.isEmpty()) {
    throw UserError(
        QStringLiteral("The Kingpin install directory is not set (Option > Directories)"));
  }
  // The directory list reports the folders it enters as the system resolves them; the install
  // directory is compared in that spelling, so that a link on its path does not put every folder
  // outside.
  const QString canonical = QFileInfo(state_.GameInstallDir).canonicalFilePath();
  installDirAsListed_ =
      canonical.isEmpty() ? state_.GameInstallDir : QDir::toNativeSeparators(canonical);
  DirectoryListBox->setDirectory(installDirAsListed_);
  EditRule->setText(QStringLiteral("/"));
  MemoSorry->hide();
}

void TFormInclude::DirectoryListBoxChange() {
  const std::optional<QString> inside =
      includeDirFor(DirectoryListBox->directory(), installDirAsListed_);
  if (inside) {
    MemoSorry->hide();
    FileListBox->show();
    FilterComboBox->show();
    state_.IncludeDir = *inside;
    EditRule->setText(state_.IncludeDir + QLatin1Char('/'));
  } else {
    FileListBox->hide();
    FilterComboBox->hide();
    MemoSorry->show();
  }
}

void TFormInclude::MemoSorryClick() {
  DirectoryListBox->setDirectory(installDirAsListed_);
}

void TFormInclude::BtnOKClick() {
  const QStringList names = FileListBox->selectedFileNames();
  if (names.isEmpty()) {
    dialogs_.information(QStringLiteral("Please select file(s)."));
    return;
  }
  for (const QString& name : names) {
    const QString entry = includeFileEntry(state_.IncludeDir, name);
    includeList_.addItem(entry);
    state_.PackageList.add(entry);
  }
  accept();
}

void TFormInclude::BtnAddClick() {
  const QString rule = EditRule->text();
  // An empty box, or one that still ends in a folder's separator as a change of folder left it,
  // names no file.
  if (rule.isEmpty() || rule.endsWith(QLatin1Char('/')) || rule.endsWith(QLatin1Char('\\'))) {
    dialogs_.information(QStringLiteral("Incomplete rule."));
    return;
  }
  includeList_.addItem(rule);
  ExpandIncludeRule(rule, RuleMode::Add, mapList_, state_.PackageList);
  accept();
}

void TFormInclude::BtnCancelClick() {
  reject();
}

bool TFormInclude::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MemoSorry && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    runHandler(dialogs_, [this] { MemoSorryClick(); });
    return true;
  }
  return FixedDialog::eventFilter(watched, event);
}

}  // namespace ostrune
