#include "packaging/TProgressForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>

namespace ostrune {
namespace {

constexpr int kClientWidth = 364;
constexpr int kClientHeight = 135;
constexpr int kStatusBarHeight = 19;
constexpr int kPanelWidths[2] = {150, 200};

// A label at a fixed place; one that sizes itself grows to its text from there, since the
// system's face for Arial may be wider than the one the sizes were measured with.
QLabel* placedLabel(QWidget* owner, const QString& text, QRect where, bool autoSize) {
  auto* label = new QLabel(text, owner);
  label->setGeometry(where);
  if (autoSize) {
    label->adjustSize();
    label->move(where.topLeft());
  }
  return label;
}

QProgressBar* placedBar(QWidget* owner, QRect where) {
  auto* bar = new QProgressBar(owner);
  bar->setGeometry(where);
  bar->setRange(PackingProgressView::kBarMinimum, PackingProgressView::kBarMaximum);
  bar->setValue(PackingProgressView::kBarMinimum);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

TProgressForm::TProgressForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Packing into ZIP"));
  setFixedSize(kClientWidth, kClientHeight);
  setModal(false);
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  setFont(font);

  Label1 = placedLabel(this, QStringLiteral("Current being zipped:"), {24, 8, 123, 16}, true);
  FileBeingZipped = placedLabel(this, QStringLiteral("Wait..."), {24, 24, 313, 16}, false);
  Label2 = placedLabel(this, QStringLiteral("Current"), {24, 56, 42, 16}, true);
  Label3 = placedLabel(this, QStringLiteral("Total"), {32, 80, 28, 16}, true);
  ProgressBar1 = placedBar(this, {72, 56, 265, 16});
  ProgressBar2 = placedBar(this, {72, 80, 265, 16});

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight);
  for (int i = 0; i < 2; ++i) {
    StatusPanels[i] = new QLabel;
    StatusPanels[i]->setFixedWidth(kPanelWidths[i]);
    StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar1->addWidget(StatusPanels[i]);
  }
}

void TProgressForm::display() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  show();
}

void TProgressForm::setFileBeingZipped(const QString& name) {
  FileBeingZipped->setText(name);
}

void TProgressForm::setCurrentPosition(int position) {
  ProgressBar1->setValue(position);
}

void TProgressForm::setTotalPosition(int position) {
  ProgressBar2->setValue(position);
}

void TProgressForm::setStatusPanel(int panel, const QString& text) {
  if (panel >= 0 && panel < 2) {
    StatusPanels[panel]->setText(text);
  }
}

}  // namespace ostrune
