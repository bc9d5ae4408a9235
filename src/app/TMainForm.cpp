#include "app/TMainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "analysis/ContentsTable.h"
#include "analysis/IncludeRules.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ScanMaps.h"
#include "analysis/StockLists.h"
#include "app/InstanceChannel.h"
#include "app/TAboutForm.h"
#include "archiver/TZipArchiver.h"
#include "base/ScopeExit.h"
#include "files/NativePath.h"
#include "grid/TSortableGrid.h"
#include "lists/FileDrops.h"
#include "lists/ListBoxEntries.h"
#include "lists/ListFile.h"
#include "lists/ListFileDialogs.h"
#include "lists/TFileListBox.h"
#include "lists/TFormInclude.h"
#include "lists/TOpenMapDialog.h"
#include "packaging/MakeZip.h"
#include "packaging/TProgressForm.h"
#include "pictures/ImageLib.h"
#include "process/AppInfo.h"
#include "process/SingleInstance.h"
#include "settings/AppDirectory.h"
#include "settings/PathSettings.h"
#include "settings/TFormPath.h"
#include "sfx/TSfxForm.h"
#include "sound/SoundPlayer.h"
#include "ui/Dialogs.h"
#include "ui/FileDropTarget.h"
#include "ui/HandlerGuard.h"
#include "ui/QtBusyCursor.h"
#include "ui/TGroupBox.h"
#include "ui/TImage.h"
#include "ui/WindowGeometry.h"

namespace ostrune {
namespace {

// Sizes of the main window's fixed parts, in pixels.
constexpr int kMapColumnWidth = 161;
constexpr int kMapButtonsHeight = 210;
constexpr int kTitleBarHeight = 25;
constexpr int kLowerRightHeight = 146;
constexpr int kIncludeButtonsWidth = 64;
constexpr int kPreviewWidth = 143;
constexpr int kStatusBarHeight = 19;
// The contents table's Directory column at the window's first width, and the least it gets.
constexpr int kFirstWindowWidth = 640;
constexpr int kDirectoryWidth = 230;
constexpr int kMinimumDirectoryWidth = 48;
// How long after start-up the channel for later starts listens at the latest, for a window that
// has not been painted by then (one started minimised).
constexpr int kListenAtTheLatestMs = 1000;

QFont baseFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

// A layout whose parts touch each other and its owner's edges, as the window's panels do.
template <typename Layout>
Layout* flatLayout(QWidget* owner) {
  auto* layout = new Layout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QLabel* titleBar(QWidget* parent, const QString& caption, Qt::Alignment alignment, bool silver) {
  auto* title = new QLabel(caption, parent);
  title->setFixedHeight(kTitleBarHeight);
  title->setAlignment(alignment | Qt::AlignVCenter);
  QFont font = silver ? QFont(QStringLiteral("Arial")) : baseFont();
  if (silver) {
    font.setPixelSize(13);
  }
  font.setBold(true);
  title->setFont(font);
  if (silver) {
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    palette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(palette);
  } else {
    title->setIndent(4);
  }
  return title;
}

// A small button placed at a fixed spot of its panel. focus says whether clicking it may take
// the keyboard focus; none of them is in the tab order.
QPushButton* placedButton(QWidget* panel, const QString& caption, QRect where,
                          Qt::FocusPolicy focus) {
  auto* button = new QPushButton(caption, panel);
  button->setGeometry(where);
  button->setFocusPolicy(focus);
  return button;
}

QCheckBox* placedCheckBox(TGroupBox* group, const QString& caption, int top, bool checked) {
  auto* box = new QCheckBox(caption, group);
  box->setGeometry(8, top, 129, 17);
  box->setChecked(checked);
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

}  // namespace

template <typename Sender, typename Signal>
void TMainForm::wire(Sender* sender, Signal signal, void (TMainForm::*handler)()) {
  connectHandler(sender, signal, this, dialogs_, [this, handler] { (this->*handler)(); });
}

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
  setWindowTitle(applicationTitle());
  setFont(baseFont());
  createMenus();
  createControls();

  pendingTimer_ = new QTimer(this);
  pendingTimer_->setSingleShot(true);
  connect(pendingTimer_, &QTimer::timeout, this, &TMainForm::openPendingFiles);

  busyCursor_ = std::make_unique<QtBusyCursor>();
  ZipArchiver = std::make_unique<TZipArchiver>(dialogs_);
  ZipArchiver->setMainWindow(this);
  ZipArchiver->setBusyCursor(busyCursor_.get());
  MakeZip::Host zipHost;
  zipHost.descriptionFile = [this] { return CBFileId->isChecked(); };
  zipHost.autoConvert = [this] { return MMOptionAutoSfx->isChecked(); };
  zipHost.createProgressView = [this] { return std::make_unique<TProgressForm>(this); };
  zipHost.setStatusText = [this](const QString& text) {
    StatusText->setText(text);
    StatusText->repaint();  // the packing runs before the event loop paints again
  };
  zipHost.filesRead = [this] { return filesOfTheLists(); };
  makeZip_ = std::make_unique<MakeZip>(state_, *ZipArchiver, dialogs_, std::move(zipHost));
}

TMainForm::~TMainForm() = default;  // FormDestroy: releasing RunningAtom frees the marker

void TMainForm::createMenus() {
  QMenuBar* bar = menuBar();
  auto addItem = [this](QMenu* menu, const QString& caption, void (TMainForm::*handler)()) {
    QAction* action = menu->addAction(caption);
    wire(action, &QAction::triggered, handler);
    return action;
  };

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  MMFileZip = addItem(file, QStringLiteral("Make &Zip..."), &TMainForm::MMFileZipClick);
  file->addSeparator();
  MMFileExit = addItem(file, QStringLiteral("E&xit"), &TMainForm::MMFileExitClick);

  QMenu* option = bar->addMenu(QStringLiteral("&Option"));
  MMOptionDir = addItem(option, QStringLiteral("&Directories..."), &TMainForm::MMOptionDirClick);
  MMOptionSfx = addItem(option, QStringLiteral("Sf&x..."), &TMainForm::MMOptionSfxClick);
  // A checkable item flips its own check mark on each click; Make Zip reads it. It is not
  // saved, so every run starts unchecked.
  MMOptionAutoSfx = option->addAction(QStringLiteral("&Auto Convert to Sfx"));
  MMOptionAutoSfx->setCheckable(true);
  MMOptionAutoSfx->setChecked(false);

  QMenu* window = bar->addMenu(QStringLiteral("&Window"));
  MMWindow640 = addItem(window, QStringLiteral("640x480"), &TMainForm::MMWindow640Click);
  MMWindow800 = addItem(window, QStringLiteral("800x600"), &TMainForm::MMWindow800Click);
  MMWindow1024 = addItem(window, QStringLiteral("1024x768"), &TMainForm::MMWindow1024Click);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  MMHelpAbout = addItem(help, QStringLiteral("About..."), &TMainForm::MMHelpAboutClick);
}

void TMainForm::createControls() {
  // Each part is made inside its parent, so that it is styled and measured once, in the font it
  // shows; a part moved into the window later is measured again in the window's font.
  auto* central = new QWidget(this);
  auto* row = flatLayout<QHBoxLayout>(central);
  row->addWidget(createMapColumn(central));

  auto* right = new QWidget(central);
  auto* rightColumn = flatLayout<QVBoxLayout>(right);
  rightColumn->addWidget(createContentsArea(right), 1);
  rightColumn->addWidget(createIncludeArea(right));
  row->addWidget(right, 1);
  setCentralWidget(central);

  StatusBar = new QStatusBar(this);
  StatusBar->setFixedHeight(kStatusBarHeight);
  StatusBar->setSizeGripEnabled(false);
  // Both texts are permanent: a menu's passing hints, which take the place of a status bar's
  // ordinary message, must not hide "Packing..." while the archive is written.
  StatusText = new QLabel(StatusBar);
  StatusText->setIndent(2);
  StatusBar->addPermanentWidget(StatusText, 1);
  StatusFileCount = new QLabel(StatusBar);
  StatusFileCount->setContentsMargins(4, 0, 6, 0);
  StatusBar->addPermanentWidget(StatusFileCount);
  setStatusBar(StatusBar);
}

QWidget* TMainForm::createMapColumn(QWidget* parent) {
  auto* column = new QWidget(parent);
  column->setFixedWidth(kMapColumnWidth);
  auto* layout = flatLayout<QVBoxLayout>(column);

  auto* listPanel = new QWidget(column);
  auto* listLayout = new QVBoxLayout(listPanel);
  listLayout->setContentsMargins(4, 4, 4, 4);
  ListBoxMaps = new QListWidget(listPanel);
  ListBoxMaps->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBoxMaps->setSortingEnabled(false);  // kept in order by the map list's own commands
  ListBoxMaps->setToolTip(QStringLiteral("Map List"));
  listLayout->addWidget(ListBoxMaps);
  layout->addWidget(listPanel, 1);

  auto* buttons = new QWidget(column);
  buttons->setFixedHeight(kMapButtonsHeight);
  SpdBtnAdd = placedButton(buttons, QStringLiteral("Add"), {8, 4, 41, 17}, Qt::NoFocus);
  SpdBtnDelete = placedButton(buttons, QStringLiteral("Delete"), {56, 4, 41, 17}, Qt::NoFocus);
  SpdBtnLoad = placedButton(buttons, QStringLiteral("Load"), {112, 4, 41, 17}, Qt::NoFocus);
  SpdBtnClear = placedButton(buttons, QStringLiteral("Clear"), {56, 28, 41, 17}, Qt::NoFocus);
  SpdBtnSave = placedButton(buttons, QStringLiteral("Save"), {112, 28, 41, 17}, Qt::NoFocus);

  // The two groups and their boxes show the application's font, as they always have: styled as
  // soon as they were made, before the window held them, they never took the window's font.
  auto* checkFor = new TGroupBox(QStringLiteral("Check For"), buttons);
  checkFor->setFont(QApplication::font());
  checkFor->setGeometry(8, 57, 145, 73);
  CBSky = placedCheckBox(checkFor, QStringLiteral("Sky"), 16, true);
  CBSounds = placedCheckBox(checkFor, QStringLiteral("Sounds"), 32, true);
  CBTextures = placedCheckBox(checkFor, QStringLiteral("Textures"), 48, true);
  auto* include = new TGroupBox(QStringLiteral("Include"), buttons);
  include->setFont(QApplication::font());
  include->setGeometry(8, 136, 145, 73);
  CBBsp = placedCheckBox(include, QStringLiteral(".bsp"), 16, true);
  CBMap = placedCheckBox(include, QStringLiteral(".map"), 32, false);
  CBFileId = placedCheckBox(include, QStringLiteral(".txt"), 48, false);
  layout->addWidget(buttons);

  new FileDropTarget(ListBoxMaps, [this](const QStringList& files) {
    runHandler(dialogs_, [&] { ListBoxMapsDrop(files); });
  });
  wire(SpdBtnAdd, &QPushButton::clicked, &TMainForm::SpdBtnAddClick);
  wire(SpdBtnDelete, &QPushButton::clicked, &TMainForm::SpdBtnDeleteClick);
  wire(SpdBtnLoad, &QPushButton::clicked, &TMainForm::SpdBtnLoadClick);
  wire(SpdBtnSave, &QPushButton::clicked, &TMainForm::SpdBtnSaveClick);
  wire(SpdBtnClear, &QPushButton::clicked, &TMainForm::SpdBtnClearClick);
  for (QCheckBox* box : {CBSky, CBSounds, CBTextures, CBBsp, CBMap}) {
    wire(box, &QCheckBox::clicked, &TMainForm::CBCheckClick);
  }
  wire(CBFileId, &QCheckBox::clicked, &TMainForm::CBFileIdClick);
  return column;
}

QWidget* TMainForm::createContentsArea(QWidget* parent) {
  auto* area = new QWidget(parent);
  auto* layout = flatLayout<QVBoxLayout>(area);
  layout->addWidget(titleBar(area, QStringLiteral("PACKAGE CONTENTS"), Qt::AlignHCenter, true));
  SortGridFiles = new TSortableGrid(area);
  layout->addWidget(SortGridFiles, 1);
  connect(SortGridFiles, &TSortableGrid::cellSelected, this, [this](int col, int row) {
    runHandler(dialogs_, [&] { SortGridFilesSelectCell(col, row); });
  });
  return area;
}

QWidget* TMainForm::createIncludeArea(QWidget* parent) {
  auto* area = new QWidget(parent);
  area->setFixedHeight(kLowerRightHeight);
  auto* layout = flatLayout<QHBoxLayout>(area);

  auto* listPanel = new QWidget(area);
  auto* listLayout = flatLayout<QVBoxLayout>(listPanel);
  listLayout->addWidget(
      titleBar(listPanel, QStringLiteral("Also Include ..."), Qt::AlignLeft, false));
  ListBoxInclude = new QListWidget(listPanel);
  ListBoxInclude->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBoxInclude->setToolTip(QStringLiteral("Include List"));
  listLayout->addWidget(ListBoxInclude, 1);
  layout->addWidget(listPanel, 1);

  auto* buttons = new QWidget(area);
  buttons->setFixedWidth(kIncludeButtonsWidth);
  BtnAdd = placedButton(buttons, QStringLiteral("Add"), {8, 24, 51, 17}, Qt::ClickFocus);
  BtnDelete = placedButton(buttons, QStringLiteral("Delete"), {8, 48, 51, 17}, Qt::ClickFocus);
  BtnClear = placedButton(buttons, QStringLiteral("Clear"), {8, 72, 51, 17}, Qt::ClickFocus);
  BtnLoad = placedButton(buttons, QStringLiteral("Load"), {8, 104, 51, 17}, Qt::ClickFocus);
  BtnSave = placedButton(buttons, QStringLiteral("Save"), {8, 128, 51, 17}, Qt::ClickFocus);
  layout->addWidget(buttons);
  new FileDropTarget(ListBoxInclude, [this](const QStringList& files) {
    runHandler(dialogs_, [&] { ListBoxIncludeDrop(files); });
  });
  wire(BtnAdd, &QPushButton::clicked, &TMainForm::BtnAddClick);
  wire(BtnDelete, &QPushButton::clicked, &TMainForm::BtnDeleteClick);
  wire(BtnClear, &QPushButton::clicked, &TMainForm::BtnClearClick);
  wire(BtnLoad, &QPushButton::clicked, &TMainForm::BtnLoadClick);
  wire(BtnSave, &QPushButton::clicked, &TMainForm::BtnSaveClick);

  auto* preview = new QFrame(area);
  preview->setFixedWidth(kPreviewWidth);
  preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  preview->setLineWidth(1);
  // A lowered bevel is dark above and on the left and light below and on the right. The light
  // half drawn in the style's own light colour is lost on today's light window colour; the
  // classic pair of a mid grey and white shows on any of them.
  QPalette bevel = preview->palette();
  bevel.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  bevel.setColor(QPalette::Light, Qt::white);
  bevel.setColor(QPalette::Window, bevel.color(QPalette::Window).darker(104));
  preview->setPalette(bevel);
  preview->setAutoFillBackground(true);
  preview->setToolTip(QStringLiteral("Image Preview"));
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(0, 0, 0, 0);  // the frame's bevel is the only border
  Image = new TImage(preview);
  previewLayout->addWidget(Image);
  layout->addWidget(preview);
  return area;
}

bool TMainForm::FormCreate(std::future<std::unique_ptr<SingleInstance>> markerTried) {
  // 1. Only one instance runs; a second one quits before anything is shown or written.
  std::unique_ptr<SingleInstance> marker =
      markerTried.valid() ? markerTried.get() : std::make_unique<SingleInstance>();
  if (!marker->tryAcquire()) {
    return false;
  }
  RunningAtom = std::move(marker);
  // Later starts hand over the files they are given; without the channel they say so themselves.
  channel_ = std::make_unique<InstanceChannel>(RunningAtom->markerPath());
  connect(channel_.get(), &InstanceChannel::filesReceived, this, [this](const QStringList& files) {
    openFilesWhenReady(files);
    comeToFront();
  });
  // It listens once the window's first picture is on the screen, which need not wait for it (a
  // later start meanwhile tries again until it answers), or a second from now at the latest.
  QTimer::singleShot(kListenAtTheLatestMs, this, &TMainForm::listenForLaterStarts);

  // 2. The folder of the settings file and the stock lists, fixed for the whole run: the working
  // directory, or for an installed program the user's own folder (see chooseAppDir).
  state_.AppDir = QDir::toNativeSeparators(takeAppDir(runningAppDirPlaces()));

  // 3.
  InitContentsTable();

  // 4. The three directories, or the Directories dialog when there is no settings file yet.
  if (!loadDirectorySettings(state_)) {
    MMOptionDirClick();
  }

  // 5. The shared lists start empty.
  state_.clearLists();

  // 6.
  LoadStockLists(state_, dialogs_);
  return true;
}

void TMainForm::InitContentsTable() {
  SortGridFiles->setColCount(4);
  SortGridFiles->setRowCount(2);
  const QStringList headers = {QStringLiteral("File Name"), QStringLiteral("Type"),
                               QStringLiteral("Directory"), QStringLiteral("Exists")};
  // The widths at the window's first size, 640 x 480; the last column ends at the table's edge,
  // so that its header and its sort arrow show, and the Directory column takes what the window
  // gains beyond that size (resizeEvent).
  const int widths[] = {110, 48, kDirectoryWidth};
  for (int col = 0; col < 4; ++col) {
    SortGridFiles->setCell(col, 0, headers.at(col));
  }
  for (int col = 0; col < 3; ++col) {
    SortGridFiles->setColWidth(col, widths[col]);
  }
  SortGridFiles->horizontalHeader()->setStretchLastSection(true);
  directoryGrowth_ = 0;
  // A long directory keeps both the install folder's start and the end that tells rows apart.
  SortGridFiles->setMiddleElidedColumn(ContentsColumn::kDirectory);
  SortGridFiles->setWarningCells(ContentsColumn::kExists, QStringLiteral("No"));
  // The least the table needs: every column in view, the Directory column at its least, the
  // header and two rows; the window's minimum size follows from it and the fixed parts.
  QHeaderView& header = *SortGridFiles->horizontalHeader();
  SortGridFiles->setMinimumSize(
      widths[0] + widths[1] + kMinimumDirectoryWidth +
          header.sectionSizeHint(ContentsColumn::kExists) +
          SortGridFiles->verticalScrollBar()->sizeHint().width() + 2 * SortGridFiles->frameWidth(),
      header.sizeHint().height() + 2 * SortGridFiles->verticalHeader()->defaultSectionSize() +
          2 * SortGridFiles->frameWidth());
  MMFileZip->setEnabled(false);
  SpdBtnClear->setEnabled(false);
  SpdBtnDelete->setEnabled(false);
  SpdBtnSave->setEnabled(false);
  BtnClear->setEnabled(false);
  BtnDelete->setEnabled(false);
  BtnSave->setEnabled(false);
}

void TMainForm::SetWindowSize(int width, int height) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect outer = centredWindowRect(screen->geometry().size(), width, height);
  // The outer size includes the frame and title bar, which the window system adds around the
  // client area once the window is shown.
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(width - frame.width(), height - frame.height());
  move(outer.topLeft());
}

void TMainForm::listenForLaterStarts() {
  if (channel_ && !listening_) {
    listening_ = true;
    channel_->listen();
  }
}

void TMainForm::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (!listening_) {
    // After this turn of the event loop, which puts the picture on the screen.
    QTimer::singleShot(0, this, &TMainForm::listenForLaterStarts);
  }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // What the window is wider than its first size goes to the Directory column, on top of the
  // width the user may have dragged it to; a narrower window takes it from there, down to the
  // column's least, so that the Exists column stays in view.
  const int growth = frameGeometry().width() - kFirstWindowWidth;
  if (growth != directoryGrowth_) {
    const int directory = SortGridFiles->colWidth(ContentsColumn::kDirectory);
    const int given = std::max(kMinimumDirectoryWidth, directory + growth - directoryGrowth_);
    SortGridFiles->setColWidth(ContentsColumn::kDirectory, given);
    // What the least kept back is given back first when the window grows again.
    directoryGrowth_ += given - directory;
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A packing in progress is not cut off: the window closes when it has ended.
  if (makeZip_->running()) {
    closeAfterZip_ = true;
    event->ignore();
    return;
  }
  FormClose();
  QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
  state_.clearLists();
}

void TMainForm::MMFileExitClick() {
  close();
}

ProgressDisplay& TMainForm::progress() {
  static SilentProgress none;
  return FormUpdate != nullptr ? *FormUpdate : none;
}

SoundPlayer& TMainForm::sound() {
  static SilentSound none;
  return Sound != nullptr ? *Sound : none;
}

void TMainForm::showSoundState(const QString& reason) {
  if (!reason.isEmpty()) {
    StatusText->setText(reason);
  } else if (!soundStateShown_.isEmpty() && StatusText->text() == soundStateShown_) {
    StatusText->clear();
  }
  soundStateShown_ = reason;
}

ScanOptions TMainForm::scanOptions() const {
  ScanOptions options;
  options.sky = CBSky->isChecked();
  options.sounds = CBSounds->isChecked();
  options.textures = CBTextures->isChecked();
  options.bsp = CBBsp->isChecked();
  options.map = CBMap->isChecked();
  options.fileId = CBFileId->isChecked();
  return options;
}

void TMainForm::UpdateMapButtons() {
  enableWhileFilled(*ListBoxMaps, {SpdBtnDelete, SpdBtnSave, SpdBtnClear});
}

void TMainForm::ScanMaps() {
  ostrune::ScanMaps(state_, listBoxEntries(*ListBoxMaps), listBoxEntries(*ListBoxInclude),
                    scanOptions(), dialogs_, progress(), [this](const QList<qsizetype>& missing) {
                      // From the last to the first, so that the indices stay valid; the other
                      // entries keep their order and selection.
                      for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
                        delete ListBoxMaps->takeItem(static_cast<int>(*it));
                      }
                      ListBoxMaps->repaint();
                    });
}

void TMainForm::UpdateZipMenu() {
  // Make Zip never runs twice at once.
  MMFileZip->setEnabled(!state_.PackageList.isEmpty() && !makeZip_->running());
}

void TMainForm::UpdateCustomList() {
  UpdateZipMenu();
  if (state_.PackageList.isEmpty()) {
    SortGridFiles->setRowCount(2);
    for (int col = 0; col < ContentsColumn::kCount; ++col) {
      SortGridFiles->setCell(col, 1, QString());
    }
    StatusFileCount->clear();
    return;
  }
  ProgressDisplay& window = progress();
  // The window closes however the refill ends.
  ScopeExit closeAtEnd([&window] { window.end(); });
  std::vector<QStringList> rows = buildContentsRows(state_, window);
  StatusFileCount->setText(contentsCountText(rows));
  SortGridFiles->setDataRows(std::move(rows));
  const int column = SortGridFiles->sortColumn();
  SortGridFiles->sortRows(column,
                          {TSortableGrid::SortStyle::Text, Qt::AscendingOrder, Qt::CaseSensitive});
  SortGridFiles->selectCell(column, 1);
}

void TMainForm::CBCheckClick() {
  if (ListBoxMaps->count() == 0) {
    return;
  }
  UpdateMapButtons();
  ScanMaps();
  UpdateCustomList();
}

void TMainForm::CBFileIdClick() {
  CBCheckClick();
}

// Map list: every change rebuilds the package contents from the maps and the include list.

void TMainForm::CreateOpenMapDialog() {
  if (OpenMapDialog == nullptr) {
    OpenMapDialog = new TOpenMapDialog(this);
  }
}

void TMainForm::ClearPreviewIfNoMaps() {
  if (ListBoxMaps->count() == 0) {
    Image->clear();
  }
}

void TMainForm::SpdBtnAddClick() {
  CreateOpenMapDialog();
  OpenMapDialog->pointAt(state_.DefaultMapDir);
  if (OpenMapDialog->exec() == QDialog::Accepted) {
    addToMapList(*ListBoxMaps, OpenMapDialog->FileListBox->selectedFileNames());
  }
  UpdateMapButtons();
  ScanMaps();
  UpdateCustomList();
}

void TMainForm::SpdBtnDeleteClick() {
  if (!deleteSelectedEntries(*ListBoxMaps)) {
    return;
  }
  UpdateMapButtons();
  ScanMaps();
  UpdateCustomList();
  ClearPreviewIfNoMaps();
}

void TMainForm::SpdBtnClearClick() {
  ListBoxMaps->clear();
  UpdateMapButtons();
  ScanMaps();
  UpdateCustomList();
  ClearPreviewIfNoMaps();
}

QList<MakeZip::ReadFile> TMainForm::filesOfTheLists() const {
  QList<MakeZip::ReadFile> files;
  for (const QString& map : listBoxEntries(*ListBoxMaps)) {
    const QString found = resolvePathIgnoringCase(joinNative(state_.DefaultMapDir, map));
    if (!found.isEmpty()) {
      files.append({found, QStringLiteral("the map %1").arg(map)});
    }
  }
  if (!mapListFile_.isEmpty()) {
    files.append({mapListFile_, QStringLiteral("the map list")});
  }
  if (!includeListFile_.isEmpty()) {
    files.append({includeListFile_, QStringLiteral("the include list")});
  }
  return files;
}

void TMainForm::loadMapListFile(const QString& file) {
  mapListFile_ = file;
  replaceMapList(*ListBoxMaps, readListFile(file));
  RemoveBlankLines(*ListBoxMaps);
}

void TMainForm::SpdBtnLoadClick() {
  const std::optional<QString> file = chooseListFileToLoad(dialogs_, mapListFile(), state_.AppDir);
  if (!file) {
    return;
  }
  loadMapListFile(*file);
  UpdateMapButtons();
  ScanMaps();
  UpdateCustomList();
  ClearPreviewIfNoMaps();
}

void TMainForm::takeMapListDrop(const DroppedFiles& dropped) {
  const bool load = !dropped.listFile.isEmpty();
  if (load) {
    loadMapListFile(dropped.listFile);
  }
  addToMapList(*ListBoxMaps, dropped.entries);
  if (load || !dropped.entries.isEmpty()) {
    UpdateMapButtons();
    ScanMaps();
    UpdateCustomList();
    if (load) {
      ClearPreviewIfNoMaps();
    }
  }
}

void TMainForm::ListBoxMapsDrop(const QStringList& files) {
  const DroppedFiles dropped = sortMapListDrop(files, state_.DefaultMapDir);
  takeMapListDrop(dropped);
  if (!dropped.refused.isEmpty()) {
    dialogs_.warning(dropped.refusalText(QStringLiteral("map list")));
  }
}

void TMainForm::SpdBtnSaveClick() {
  if (const std::optional<QString> file =
          saveListFileAs(dialogs_, mapListFile(), state_.AppDir, listBoxEntries(*ListBoxMaps))) {
    mapListFile_ = *file;
  }
}

// Include list: its entries go into and out of the package contents directly; only the table is
// refreshed.

void TMainForm::UpdateIncludeButtons() {
  enableWhileFilled(*ListBoxInclude, {BtnDelete, BtnSave, BtnClear});
}

void TMainForm::BtnAddClick() {
  TFormInclude dialog(state_, *ListBoxInclude, listBoxEntries(*ListBoxMaps), dialogs_, this);
  dialog.openAtInstallDirectory();
  if (dialog.exec() == QDialog::Accepted) {
    UpdateCustomList();
  }
  UpdateIncludeButtons();
}

void TMainForm::BtnDeleteClick() {
  ApplyIncludeEntries(selectedListBoxEntries(*ListBoxInclude), RuleMode::Remove,
                      listBoxEntries(*ListBoxMaps), state_.PackageList);
  deleteSelectedEntries(*ListBoxInclude);
  UpdateIncludeButtons();
  UpdateCustomList();
}

void TMainForm::BtnClearClick() {
  ListBoxInclude->selectAll();
  BtnDeleteClick();
  UpdateIncludeButtons();
}

void TMainForm::BtnLoadClick() {
  if (const std::optional<QString> file =
          chooseListFileToLoad(dialogs_, includeListFile(), state_.AppDir)) {
    includeListFile_ = *file;
    if (ListBoxInclude->count() > 0) {
      BtnClearClick();
    }
    ListBoxInclude->addItems(readListFile(*file));
    RemoveBlankLines(*ListBoxInclude);
    ApplyIncludeEntries(listBoxEntries(*ListBoxInclude), RuleMode::Add,
                        listBoxEntries(*ListBoxMaps), state_.PackageList);
    UpdateCustomList();
  }
  UpdateIncludeButtons();
}

void TMainForm::takeIncludeListDrop(const DroppedFiles& dropped) {
  if (!dropped.listFile.isEmpty()) {
    // Read first: a file that cannot be read leaves the list as it was.
    const QStringList lines = readListFile(dropped.listFile);
    includeListFile_ = dropped.listFile;
    if (ListBoxInclude->count() > 0) {
      BtnClearClick();
    }
    ListBoxInclude->addItems(lines);
    RemoveBlankLines(*ListBoxInclude);
    ApplyIncludeEntries(listBoxEntries(*ListBoxInclude), RuleMode::Add,
                        listBoxEntries(*ListBoxMaps), state_.PackageList);
  }
  // As the include dialog's OK adds the files picked in it.
  for (const QString& entry : dropped.entries) {
    ListBoxInclude->addItem(entry);
    state_.PackageList.add(entry);
  }
  if (!dropped.listFile.isEmpty() || !dropped.entries.isEmpty()) {
    UpdateCustomList();
  }
  UpdateIncludeButtons();
}

void TMainForm::ListBoxIncludeDrop(const QStringList& files) {
  const DroppedFiles dropped = sortIncludeListDrop(files, state_.GameInstallDir);
  takeIncludeListDrop(dropped);
  if (!dropped.refused.isEmpty()) {
    dialogs_.warning(dropped.refusalText(QStringLiteral("include list")));
  }
}

void TMainForm::OpenFiles(const QStringList& files, const QStringList& refused) {
  const OpenedFiles opened = sortOpenedFiles(files);
  const DroppedFiles maps = sortMapListDrop(opened.forMapList, state_.DefaultMapDir);
  const DroppedFiles includes = sortIncludeListDrop(opened.forIncludeList, state_.GameInstallDir);
  // The maps first, so that the include list's rules expand for them.
  takeMapListDrop(maps);
  takeIncludeListDrop(includes);
  const QStringList notOpened = refused + opened.refused + maps.refused + includes.refused;
  if (!notOpened.isEmpty()) {
    dialogs_.warning(QStringLiteral("These files were not opened:\n") +
                     notOpened.join(QLatin1Char('\n')));
  }
}

void TMainForm::openFilesWhenReady(const QStringList& files, const QStringList& refused) {
  pendingFiles_ += files;
  pendingRefused_ += refused;
  // From the event loop, never from inside whatever brought the files (a socket's signal).
  pendingTimer_->start(0);
}

void TMainForm::openPendingFiles() {
  if (pendingFiles_.isEmpty() && pendingRefused_.isEmpty()) {
    return;
  }
  // While a dialog waits for the user or Make Zip packs, the lists stay as they are; the files
  // wait.
  if (!isVisible() || QApplication::activeModalWidget() != nullptr || makeZip_->running()) {
    pendingTimer_->start(250);
    return;
  }
  const QStringList files = std::exchange(pendingFiles_, {});
  const QStringList refused = std::exchange(pendingRefused_, {});
  runHandler(dialogs_, [&] { OpenFiles(files, refused); });
}

void TMainForm::comeToFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void TMainForm::BtnSaveClick() {
  if (const std::optional<QString> file = saveListFileAs(dialogs_, includeListFile(), state_.AppDir,
                                                         listBoxEntries(*ListBoxInclude))) {
    includeListFile_ = *file;
  }
}

void TMainForm::MMOptionDirClick() {
  TFormPath dialog(state_, dialogs_, this);
  dialog.exec();
}

void TMainForm::MMOptionSfxClick() {
  // The dialog writes the settings itself; its result is of no interest here.
  TSfxForm dialog(state_, dialogs_, this);
  dialog.exec();
}

void TMainForm::MMWindow640Click() {
  SetWindowSize(640, 480);
}
void TMainForm::MMWindow800Click() {
  SetWindowSize(800, 600);
}
void TMainForm::MMWindow1024Click() {
  SetWindowSize(1024, 768);
}

void TMainForm::MMHelpAboutClick() {
  TAboutForm about(this);
  about.exec();
}

void TMainForm::MMFileZipClick() {
  MMFileZip->setEnabled(false);
  // However the run ends (a failure goes on to the general error box), the command is enabled
  // again and a close asked for meanwhile happens.
  ScopeExit ended([this] {
    UpdateZipMenu();
    if (closeAfterZip_) {
      closeAfterZip_ = false;
      close();
    }
  });
  makeZip_->run();
}
void TMainForm::SortGridFilesSelectCell(int /*col*/, int row) {
  const QString type = SortGridFiles->cell(ContentsColumn::kType, row);
  const QString path =
      joinNative(SortGridFiles->cell(ContentsColumn::kDirectory, row),
                 SortGridFiles->cell(ContentsColumn::kFileName, row) + QLatin1Char('.') + type);
  // The same file again, also in another row, is neither loaded nor played again.
  if (path == state_.LastPreviewPath) {
    return;
  }
  // A sound that cannot be heard (no audio device, no sound player that works) plays silently:
  // the status line says why, until a picture is selected or a sound is heard.
  if (type.toUpper() == QLatin1String("WAV")) {
    sound().play(path);
    showSoundState(sound().unavailableReason());
    Image->clear();
  } else {
    showSoundState(QString());
    sound().stop();
    // Decoded at the size the box shows it at: a large picture is never held whole.
    const QSize box = Image->size();
    Image->setPicture(
        ImageLibLoad(path, [box](QSize own) { return pictureRectInBox(own, box).size(); }));
  }
  state_.LastPreviewPath = path;
}

}  // namespace ostrune
