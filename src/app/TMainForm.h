#pragma once

#include <QMainWindow>
#include <future>
#include <memory>

#include "analysis/ScanMaps.h"
#include "packaging/MakeZip.h"
#include "state/SharedState.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTimer;

namespace ostrune {

class Dialogs;
struct DroppedFiles;
class InstanceChannel;
class MakeZip;
class ProgressDisplay;
class QtBusyCursor;
class SingleInstance;
class SoundPlayer;
class TImage;
class TOpenMapDialog;
class TSortableGrid;
class TZipArchiver;

// The main window: the map list with its buttons and scan options on the left, the package
// contents table, the include list and the preview on the right, and the main menu. It owns the
// program-wide values and lists (state()) for the whole run.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The start-up steps, run once before the window is shown: the single-instance test, AppDir,
  // the contents table, the directory settings (or the Directories dialog when the settings
  // file is missing), and the stock lists. Returns false when another instance runs; this one
  // must then quit at once, having shown and written nothing. A marker being tried already
  // (SingleInstance::tryAcquireAside) serves for the test; without one, a marker is tried here.
  bool FormCreate(std::future<std::unique_ptr<SingleInstance>> markerTried = {});
  // Sets up the contents table's columns and the controls that start disabled.
  void InitContentsTable();
  // Gives the window the outer size width x height, centred on the primary screen.
  void SetWindowSize(int width, int height);

  SharedState& state() { return state_; }

  // The progress window of the scan and the table refill (created after the main window).
  void setFormUpdate(ProgressDisplay* formUpdate) { FormUpdate = formUpdate; }
  // What plays the sounds of the preview; without one, sounds are not heard.
  void setSound(SoundPlayer* sound) { Sound = sound; }

  // The full rebuild's steps: the map list's buttons, the package contents from the maps and
  // the include list, the contents table from the package contents.
  void UpdateMapButtons();
  void ScanMaps();
  void UpdateCustomList();
  void UpdateZipMenu();
  // What the scan collects, as the check boxes stand now.
  ScanOptions scanOptions() const;
  // Empties the preview when the map list is empty.
  void ClearPreviewIfNoMaps();
  // The include list's buttons, from whether it holds entries.
  void UpdateIncludeButtons();

  // The "Open/Add Maps..." dialog, made hidden after the start-up steps and kept to the end
  // (made at the first Add when nobody made it before).
  void CreateOpenMapDialog();
  TOpenMapDialog* OpenMapDialog = nullptr;

  // Map list.
  QListWidget* ListBoxMaps;
  QPushButton* SpdBtnAdd;
  QPushButton* SpdBtnDelete;
  QPushButton* SpdBtnLoad;
  QPushButton* SpdBtnClear;
  QPushButton* SpdBtnSave;
  // Scan options: "Check For" and "Include".
  QCheckBox* CBSky;
  QCheckBox* CBSounds;
  QCheckBox* CBTextures;
  QCheckBox* CBBsp;
  QCheckBox* CBMap;
  QCheckBox* CBFileId;
  // Package contents.
  TSortableGrid* SortGridFiles;
  // Include list.
  QListWidget* ListBoxInclude;
  QPushButton* BtnAdd;
  QPushButton* BtnDelete;
  QPushButton* BtnClear;
  QPushButton* BtnLoad;
  QPushButton* BtnSave;
  // Preview picture and status line: a text on the left ("Packing...") and the count of the
  // package's files on the right ("16 files, 3 missing").
  TImage* Image;
  QStatusBar* StatusBar;
  QLabel* StatusText;
  QLabel* StatusFileCount;
  // Main menu.
  QAction* MMFileZip;
  QAction* MMFileExit;
  QAction* MMOptionDir;
  QAction* MMOptionSfx;
  QAction* MMOptionAutoSfx;
  QAction* MMWindow640;
  QAction* MMWindow800;
  QAction* MMWindow1024;
  QAction* MMHelpAbout;
  // The archive component, for the whole run.
  std::unique_ptr<TZipArchiver> ZipArchiver;
  // The Make Zip command, with its packing progress handler.
  MakeZip& makeZip() { return *makeZip_; }

 public slots:
  void MMFileZipClick();
  void MMFileExitClick();
  void MMOptionDirClick();
  void MMOptionSfxClick();
  void MMWindow640Click();
  void MMWindow800Click();
  void MMWindow1024Click();
  void MMHelpAboutClick();

  void SpdBtnAddClick();
  void SpdBtnDeleteClick();
  void SpdBtnLoadClick();
  void SpdBtnSaveClick();
  void SpdBtnClearClick();
  void CBCheckClick();
  void CBFileIdClick();

  void BtnAddClick();
  void BtnDeleteClick();
  void BtnClearClick();
  void BtnLoadClick();
  void BtnSaveClick();

  void SortGridFilesSelectCell(int col, int row);

  // Files dropped onto the map list: a map list file is loaded as Load loads it, and maps of
  // the default map directory are added as Add adds them; the package is then rebuilt. Files
  // dropped onto the include list: an include list file is loaded as Load loads it, and files of
  // the install directory are added as the include dialog adds them. Either names the files it
  // did not take, and why, in one warning.
  void ListBoxMapsDrop(const QStringList& files);
  void ListBoxIncludeDrop(const QStringList& files);

  // Files the program was given to open (its command line, or a later start's hand-over): map
  // lists, maps and include lists, each taken as a drop onto its list takes it. One warning names
  // what was not taken, with refused (files refused before, "path: why") first.
  void OpenFiles(const QStringList& files, const QStringList& refused = {});
  // OpenFiles once the window is shown and nothing else waits for the user or works on the lists:
  // no dialog open, no Make Zip running. Files that come meanwhile wait their turn.
  void openFilesWhenReady(const QStringList& files, const QStringList& refused = {});
  // Brings the window to the front (out of the taskbar when it was minimised), for a later start
  // that handed its files over.
  void comeToFront();

 protected:
  // Closing the window ends the program; the shared lists go with it.
  void closeEvent(QCloseEvent* event) override;
  // The contents table's Directory column takes the width the window gains beyond its first.
  void resizeEvent(QResizeEvent* event) override;
  // The window's first paint lets the channel for later starts listen.
  void paintEvent(QPaintEvent* event) override;

 private:
  // Replaces the map list with the entries of a map list file, as Load does once it is chosen.
  void loadMapListFile(const QString& file);
  // What a drop onto a list does with the files it takes, the refused ones left to the caller.
  void takeMapListDrop(const DroppedFiles& dropped);
  void takeIncludeListDrop(const DroppedFiles& dropped);
  void openPendingFiles();
  // Has the channel for later starts listen, once.
  void listenForLaterStarts();
  void createMenus();
  void createControls();
  QWidget* createMapColumn(QWidget* parent);
  QWidget* createContentsArea(QWidget* parent);
  QWidget* createIncludeArea(QWidget* parent);
  void FormClose();
  // The maps of the map list and the list files, which Make Zip may not replace.
  QList<MakeZip::ReadFile> filesOfTheLists() const;

  // Connects a control's signal to one of the handlers above; what the handler throws goes to
  // the general error box.
  template <typename Sender, typename Signal>
  void wire(Sender* sender, Signal signal, void (TMainForm::*handler)());
  ProgressDisplay& progress();
  SoundPlayer& sound();
  // Says in the status bar what keeps the sound just played from being heard (reason), or takes
  // what it said away (an empty reason); a text that something else put there stays.
  void showSoundState(const QString& reason);

  Dialogs& dialogs_;
  SharedState state_;
  ProgressDisplay* FormUpdate = nullptr;
  SoundPlayer* Sound = nullptr;
  // The single-instance marker this instance holds; empty when it holds none.
  std::unique_ptr<SingleInstance> RunningAtom;
  // Where later starts hand over the files they were given, while this instance holds the marker.
  std::unique_ptr<InstanceChannel> channel_;
  bool listening_ = false;
  QStringList pendingFiles_;
  QStringList pendingRefused_;
  QTimer* pendingTimer_ = nullptr;
  std::unique_ptr<QtBusyCursor> busyCursor_;
  std::unique_ptr<MakeZip> makeZip_;
  // The window was asked to close while Make Zip ran; it closes when the run has ended.
  bool closeAfterZip_ = false;
  // What the Directory column has been given of the window's width beyond its first.
  int directoryGrowth_ = 0;
  // The list files last loaded or saved, which an archive may not replace.
  QString mapListFile_;
  QString includeListFile_;
  // What the status bar says of the sounds; empty when it says nothing of them.
  QString soundStateShown_;
};

}  // namespace ostrune
