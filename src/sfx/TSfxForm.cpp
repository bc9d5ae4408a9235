#include "sfx/TSfxForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>

#include "files/IniFile.h"
#include "settings/PathSettings.h"
#include "sfx/SfxHeader.h"
#include "sfx/SfxIcon.h"
#include "sfx/SfxSettings.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"
#include "ui/FormWindow.h"
#include "ui/HandlerGuard.h"
#include "ui/TGroupBox.h"

namespace ostrune {
namespace {

QFont sansSerif(int pixels) {
  QFont font = formFont();
  font.setPixelSize(pixels);
  return font;
}

// The help text under the command line box; some lines end with a blank.
const QStringList kCommandHelp = {
    QStringLiteral("| (vertical bar) is the command / argument separator."),
    QStringLiteral(">< is the actual extraction directory selected by user. "),
    QStringLiteral("Example 1: "),
    QStringLiteral("notepad.exe|><Readme.txt"),
    QStringLiteral("This will run notepad to show \"Readme.txt\" in the actual "),
    QStringLiteral("extraction dir."),
    QStringLiteral("Example 2: "),
    QStringLiteral("notepad.exe|><\\main\\maps\\k9combo_readme.txt"),
    QStringLiteral("(just make sure all files exists)"),
};

// The picture the preview shows until an icon file is loaded: a blank sheet with a folded
// corner.
QPixmap builtInIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QPolygon sheet({QPoint(6, 2), QPoint(20, 2), QPoint(26, 8), QPoint(26, 29), QPoint(6, 29)});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawPolygon(sheet);
  painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
  painter.drawPolygon(QPolygon({QPoint(20, 2), QPoint(20, 8), QPoint(26, 8)}));
  return picture;
}

// The image of an icon file that Qt shows, the one nearest to 32 x 32 when it holds several,
// scaled down to 32 x 32 when larger. Null when Qt cannot read it.
QImage previewImage(const QByteArray& iconFile) {
  QBuffer buffer;
  buffer.setData(iconFile);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QImage best;
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) {
      break;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
      continue;
    }
    auto distance = [](const QImage& im) {
      return std::abs(im.width() - 32) + std::abs(im.height() - 32);
    };
    if (best.isNull() || distance(image) < distance(best)) {
      best = image;
    }
  }
  if (!best.isNull() && (best.width() > 32 || best.height() > 32)) {
    best = best.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return best;
}

// The help lines must show whole, without scrolling, as they do in the original face. Where the
// system's stand-in is larger, its size comes down until every line fits the box's height, and
// it is narrowed until the widest line fits its width.
void fitHelpText(QPlainTextEdit& memo, const QStringList& lines) {
  const int margin = 2 * static_cast<int>(memo.document()->documentMargin()) + 2;
  const int height = memo.height() - margin;
  const int width = memo.width() - margin;
  QFont font = memo.font();
  auto widest = [&lines](const QFont& face) {
    const QFontMetrics metrics(face);
    int most = 0;
    for (const QString& line : lines) {
      most = std::max(most, metrics.horizontalAdvance(line));
    }
    return most;
  };
  while (font.pixelSize() > 9 &&
         QFontMetrics(font).lineSpacing() * static_cast<int>(lines.size()) > height) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  for (int stretch = 95; widest(font) > width && stretch >= 50; stretch -= 5) {
    font.setStretch(stretch);
  }
  memo.setFont(font);
}

QRadioButton* placedRadio(QWidget* parent, const QString& caption, QRect where) {
  auto* button = new QRadioButton(caption, parent);
  button->setGeometry(where);
  return button;
}

}  // namespace

TSfxForm::TSfxForm(SharedState& state, Dialogs& dialogs, QWidget* parent)
    : FixedDialog(QSize(567, 371), parent), state_(state), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("SFX Options"));
  createControls();

  connectHandler(RBOstrn, &QRadioButton::clicked, this, dialogs, [this] { RBostrnClick(); });
  connectHandler(RBSfx, &QRadioButton::clicked, this, dialogs, [this] { RBSfxClick(); });
  connectHandler(RBCustom, &QRadioButton::clicked, this, dialogs, [this] { RBCustomClick(); });
  connectHandler(BtnCustom, &QPushButton::clicked, this, dialogs, [this] { BtnCustomClick(); });
  connectHandler(BtnOK, &QPushButton::clicked, this, dialogs, [this] { BtnOKClick(); });
  connectHandler(BtnCancel, &QPushButton::clicked, this, dialogs, [this] { BtnCancelClick(); });

  FormCreate();
}

void TSfxForm::createControls() {
  const QFont large = sansSerif(13);
  const QFont small = sansSerif(11);
  createMessageControls(large);
  createCommandControls(large);
  createOverwriteControls(large, small);
  createIconControls(large, small);

  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setGeometry(384, 336, 81, 25);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(472, 336, 83, 25);

  for (QLabel* label : {Label1, Label2, Label3}) {
    fitTextToWidth(*label, label->text());
  }
  for (QRadioButton* button :
       {RBOk, RBOkCancel, RBYesNo, RBConfirm, RBAlways, RBNever, RBOstrn, RBSfx, RBCustom}) {
    fitTextToWidth(*button, button->text());
  }
}

void TSfxForm::createMessageControls(const QFont& large) {
  Label1 = new QLabel(QStringLiteral("Caption"), this);
  Label1->setGeometry(16, 16, 46, 16);
  Label1->setFont(large);
  EditCaption = new QLineEdit(SfxSettings::kDefaultCaption, this);
  EditCaption->setGeometry(72, 14, 481, 24);
  EditCaption->setFont(large);

  // The message before the extraction dialog; its controls take the group's font.
  GroupBox4 = new TGroupBox(
      QStringLiteral("Specify a message given before the main extraction dialog shows itself."),
      this);
  GroupBox4->setGeometry(16, 40, 537, 97);
  GroupBox4->setFont(large);
  EditPop = new QLineEdit(SfxSettings::kNone, GroupBox4);
  EditPop->setGeometry(8, 16, 521, 24);
  Label2 = new QLabel(QStringLiteral("Style"), GroupBox4);
  Label2->setGeometry(8, 40, 30, 16);
  RBOk = placedRadio(GroupBox4, QStringLiteral("Show only an 'OK' button"), {40, 40, 273, 17});
  RBOkCancel = placedRadio(
      GroupBox4,
      QStringLiteral("Show buttons 'OK' and 'Cancel', user click Cancel will stop extraction."),
      {40, 56, 457, 17});
  RBYesNo = placedRadio(
      GroupBox4, QStringLiteral("Show buttons 'Yes' and 'No', user click No will stop extraction."),
      {40, 72, 473, 17});
  RBOk->setChecked(true);
}

void TSfxForm::createCommandControls(const QFont& large) {
  GroupBox5 = new TGroupBox(QStringLiteral("Command Line to Execute After Extracting"), this);
  GroupBox5->setGeometry(16, 144, 361, 217);
  GroupBox5->setFont(large);
  EditCommand = new QLineEdit(SfxSettings::kNone, GroupBox5);
  EditCommand->setGeometry(8, 16, 345, 24);
  Memo1 = new QPlainTextEdit(kCommandHelp.join(QLatin1Char('\n')), GroupBox5);
  Memo1->setGeometry(8, 48, 345, 161);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFocusPolicy(Qt::ClickFocus);
  QFont times(QStringLiteral("Times New Roman"));
  times.setStyleHint(QFont::Serif);
  times.setPixelSize(15);
  Memo1->setFont(times);
  fitHelpText(*Memo1, kCommandHelp);
  QPalette face = Memo1->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  Memo1->setPalette(face);
}

void TSfxForm::createOverwriteControls(const QFont& large, const QFont& small) {
  GroupBox2 = new TGroupBox(QStringLiteral("Overwrite Mode"), this);
  GroupBox2->setGeometry(384, 144, 169, 73);
  GroupBox2->setFont(large);
  RBConfirm = placedRadio(GroupBox2, SfxSettings::kConfirm, {8, 16, 113, 17});
  RBAlways = placedRadio(GroupBox2, SfxSettings::kAlways, {8, 32, 113, 17});
  RBNever = placedRadio(GroupBox2, SfxSettings::kNever, {8, 48, 113, 17});
  for (QRadioButton* button : {RBConfirm, RBAlways, RBNever}) {
    button->setFont(small);
  }
  RBConfirm->setChecked(true);
}

void TSfxForm::createIconControls(const QFont& large, const QFont& small) {
  GroupBox3 = new TGroupBox(QStringLiteral("Icon"), this);
  GroupBox3->setGeometry(384, 224, 169, 105);
  GroupBox3->setFont(large);
  RBOstrn = placedRadio(GroupBox3, QStringLiteral("OSTRN"), {8, 16, 73, 17});
  RBSfx = placedRadio(GroupBox3, QStringLiteral("SFX default"), {8, 32, 97, 17});
  RBCustom = placedRadio(GroupBox3, QStringLiteral("Other"), {8, 48, 57, 17});
  for (QRadioButton* button : {RBOstrn, RBSfx, RBCustom}) {
    button->setFont(small);
  }
  RBOstrn->setChecked(true);
  BtnCustom = new QPushButton(QStringLiteral("..."), GroupBox3);
  BtnCustom->setGeometry(80, 48, 17, 17);
  BtnCustom->setEnabled(false);
  Label3 = new QLabel(QStringLiteral("( MUST be 32x32 16 colors)"), GroupBox3);
  Label3->setGeometry(24, 72, 133, 13);
  Label3->setFont(small);
  QPalette red = Label3->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label3->setPalette(red);
  Panel1 = new QFrame(GroupBox3);
  Panel1->setGeometry(120, 32, 37, 37);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  ImgIcon = new QLabel(Panel1);
  ImgIcon->setGeometry(3, 3, 32, 32);
  ImgIcon->setAlignment(Qt::AlignCenter);
  ImgIcon->setPixmap(builtInIcon());
}

void TSfxForm::FormCreate() {
  using namespace SfxSettings;
  const IniFile settings(settingsFilePath(state_.AppDir));
  auto read = [&settings](const QString& key, const QString& fallback) {
    return settings.readString(kSection, key, fallback);
  };
  EditCaption->setText(read(kCaption, kDefaultCaption));
  EditPop->setText(read(kMessage, kNone));
  EditCommand->setText(read(kCommandLine, kNone));

  const QString type = read(kMessageType, kStandard);
  if (type == kInformation) {
    RBOkCancel->setChecked(true);
  } else if (type == kConfirmation) {
    RBYesNo->setChecked(true);
  }
  const QString overwrite = read(kOverwriteMode, kConfirm);
  if (overwrite == kAlways) {
    RBAlways->setChecked(true);
  } else if (overwrite == kNever) {
    RBNever->setChecked(true);
  }

  // An icon that cannot be shown is reported, and the dialog still opens with the rest filled
  // in.
  const QString icon = read(kIcon, kIconOstrn);
  runHandler(dialogs_, [this, &icon] {
    if (icon == kIconOstrn) {
      RBOstrn->setChecked(true);
      showIcon(ostrnIconPath(state_.AppDir));
    } else if (icon == kIconSfx) {
      RBSfx->setChecked(true);
      RBSfxClick();
    } else {
      RBCustom->setChecked(true);
      RBCustomClick();
      showIcon(icon);
      ImgIcon->setVisible(true);
      state_.CustomIconPath = icon;
    }
  });
}

void TSfxForm::showIcon(const QString& path) {
  const SfxIcon icon = SfxIcon::loadFromFile(path);
  const QImage image = previewImage(icon.save());
  if (image.isNull()) {
    throw SfxIcon::notAnIcon(path);
  }
  ImgIcon->setPixmap(QPixmap::fromImage(image));
}

void TSfxForm::RBostrnClick() {
  showIcon(ostrnIconPath(state_.AppDir));
  BtnCustom->setEnabled(false);
  ImgIcon->setVisible(true);
}

void TSfxForm::RBSfxClick() {
  showIcon(sfxIconPath(state_.AppDir));
  BtnCustom->setEnabled(false);
  ImgIcon->setVisible(true);
}

void TSfxForm::RBCustomClick() {
  BtnCustom->setEnabled(true);
  state_.CustomIconPath.clear();
  ImgIcon->setVisible(false);
}

void TSfxForm::BtnCustomClick() {
  FileDialogOptions options;
  options.title = QStringLiteral("Select An Icon");
  options.filter = QStringLiteral("Icon files (*.ico)|*.ICO");
  // The picker is the icon's own: it starts with an empty name box, in the folder of the last
  // icon chosen, else in the folder of the settings and the program's icons.
  options.clearFileName = true;
  options.initialDir = state_.IconDir.isEmpty() ? state_.AppDir : state_.IconDir;
  const std::optional<QString> chosen = dialogs_.openFileName(options);
  if (!chosen) {
    return;
  }
  state_.IconDir = QDir::toNativeSeparators(QFileInfo(*chosen).absolutePath());
  showIcon(*chosen);
  state_.CustomIconPath = *chosen;
  ImgIcon->setVisible(true);
}

void TSfxForm::BtnOKClick() {
  using namespace SfxSettings;
  if (RBCustom->isChecked() && state_.CustomIconPath.isEmpty()) {
    dialogs_.plain(QStringLiteral("Please select a custom icon."));
    return;
  }
  QString type = kStandard;
  if (RBOkCancel->isChecked()) {
    type = kInformation;
  } else if (RBYesNo->isChecked()) {
    type = kConfirmation;
  }
  QString overwrite = kConfirm;
  if (RBAlways->isChecked()) {
    overwrite = kAlways;
  } else if (RBNever->isChecked()) {
    overwrite = kNever;
  }
  QString icon = kIconOstrn;
  if (RBSfx->isChecked()) {
    icon = kIconSfx;
  } else if (RBCustom->isChecked()) {
    icon = state_.CustomIconPath;
  }

  // The texts go into the installer in Windows-1252: what it lacks is said, not lost in silence.
  const QStringList warnings =
      sfxCodePageWarnings({EditCaption->text(), {}, EditCommand->text(), EditPop->text()});
  if (!warnings.isEmpty()) {
    dialogs_.plain(warnings.join(QStringLiteral("\n\n")));
  }

  IniFile settings(settingsFilePath(state_.AppDir));
  settings.writeString(kSection, kCaption, EditCaption->text());
  settings.writeString(kSection, kMessage, EditPop->text());
  settings.writeString(kSection, kMessageType, type);
  settings.writeString(kSection, kCommandLine, EditCommand->text());
  settings.writeString(kSection, kOverwriteMode, overwrite);
  settings.writeString(kSection, kIcon, icon);
  accept();
}

void TSfxForm::BtnCancelClick() {
  reject();
}

}  // namespace ostrune
