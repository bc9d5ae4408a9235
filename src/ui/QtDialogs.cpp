#include "ui/QtDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>

#include "ui/WindowPlacement.h"

namespace ostrune {
namespace {

// A message box with one OK button that, when it has no owner, is centred on the screen once
// its size is known (when it is shown).
class MessageBox : public QMessageBox {
 public:
  MessageBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
      : QMessageBox(icon, caption, text, QMessageBox::Ok, owner) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (parentWidget() == nullptr) {
      centreOnPrimaryScreen(*this, size().grownBy(windowFrameMargins(*this)));
    }
  }
};

// A message whose lines after the first are a long list (the files left out of an archive):
// the first line as the text, and the list below it in a box that scrolls.
class ListMessageBox : public QDialog {
 public:
  ListMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                 QWidget* owner)
      : QDialog(owner) {
    setWindowTitle(caption);
    setModal(true);
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    auto* picture = new QLabel(this);
    if (icon != QMessageBox::NoIcon) {
      const QStyle::StandardPixmap which =
          icon == QMessageBox::Warning    ? QStyle::SP_MessageBoxWarning
          : icon == QMessageBox::Critical ? QStyle::SP_MessageBoxCritical
                                          : QStyle::SP_MessageBoxInformation;
      const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
      picture->setPixmap(style()->standardIcon(which, nullptr, this).pixmap(size, size));
    }
    picture->setAlignment(Qt::AlignTop);
    auto* header = new QLabel(text.left(firstBreak), this);
    header->setWordWrap(true);
    auto* list = new QPlainTextEdit(text.mid(firstBreak + 1), this);
    list->setObjectName(QStringLiteral("messageList"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // As wide as the longest line, within reason; as high as a dozen lines.
    const QFontMetrics metrics = list->fontMetrics();
    int widest = 0;
    for (const QString& line : list->toPlainText().split(QLatin1Char('\n'))) {
      widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const int lineHeight = metrics.lineSpacing();
    list->setMinimumSize(std::clamp(widest + 4 * lineHeight, 28 * lineHeight, 70 * lineHeight),
                         lineHeight * (QtDialogs::kLongMessageLines + 1));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1);
    layout->addWidget(header, 0, 1);
    layout->addWidget(list, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (parentWidget() == nullptr) {
      centreOnPrimaryScreen(*this, size().grownBy(windowFrameMargins(*this)));
    }
  }
};

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

QtDialogs::~QtDialogs() = default;

void QtDialogs::setParent(QWidget* parent) {
  parent_ = parent;
}

QWidget* QtDialogs::owner() const {
  // A box belongs over the dialog that raised it (the Directories dialog, a folder picker);
  // during start-up the main window is not even shown yet.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return parent_;
}

void QtDialogs::message(MessageIcon icon, const QString& caption, const QString& text) {
  QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::Warning:
      qtIcon = QMessageBox::Warning;
      break;
    case MessageIcon::Error:
      qtIcon = QMessageBox::Critical;
      break;
    case MessageIcon::Information:
      qtIcon = QMessageBox::Information;
      break;
    case MessageIcon::None:
      break;
  }
  // Before the main window is shown (the stock-list warnings at start-up) there is nothing to
  // centre a box over: it goes to the middle of the screen instead.
  QWidget* over = owner();
  if (over != nullptr && !over->isVisible()) {
    over = nullptr;
  }
  if (text.count(QLatin1Char('\n')) > kLongMessageLines) {
    ListMessageBox box(qtIcon, caption, text, over);
    box.exec();
    return;
  }
  MessageBox box(qtIcon, caption, text, over);
  box.exec();
}

QStringList qtNameFilters(const QString& filter) {
  QStringList filters;
  const QStringList parts = filter.split(QLatin1Char('|'));
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts.at(i);
    label.remove(trailingPatterns);
    QString patterns = parts.at(i + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(QStringLiteral("%1 (%2)").arg(label, patterns));
  }
  return filters;
}

std::optional<QString> QtDialogs::run(bool save, const FileDialogOptions& options) {
  QFileDialog dialog(owner());
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setWindowTitle(options.title);
  dialog.setDirectory(options.initialDir);
  dialog.setNameFilters(qtNameFilters(options.filter));
  dialog.setDefaultSuffix(options.defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
  QString& last = save ? lastSaveName_ : lastOpenName_;
  if (!options.clearFileName && !last.isEmpty()) {
    // The name alone, in the folder the dialog is asked to open.
    dialog.selectFile(QFileInfo(last).fileName());
  }
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // The name list that typing pops up under the name box is a window of its own, which closing
  // the dialog leaves open; it would stay over the main window and swallow the next click.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
    if (completer->popup() != nullptr) {
      completer->popup()->hide();
    }
  }
  if (!chosen) {
    return std::nullopt;
  }
  last = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  return last;
}

bool QtDialogs::question(const QString& text) {
  QWidget* over = owner();
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                  QMessageBox::Yes | QMessageBox::No,
                  over != nullptr && over->isVisible() ? over : nullptr);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::openFileName(const FileDialogOptions& options) {
  return run(false, options);
}

std::optional<QString> QtDialogs::saveFileName(const FileDialogOptions& options) {
  return run(true, options);
}

}  // namespace ostrune
