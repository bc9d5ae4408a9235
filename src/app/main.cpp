// Starts Ostrune: one main window on the desktop, one instance per user.
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "analysis/TFormUpdate.h"
#include "app/FontConfigReader.h"
#include "app/InstanceChannel.h"
#include "app/TMainForm.h"
#include "process/AppInfo.h"
#include "process/CommandLine.h"
#include "process/DisplayCheck.h"
#include "process/InstallPaths.h"
#include "process/ProcessSetup.h"
#include "process/SingleInstance.h"
#include "sound/LoadedSoundPlayer.h"
#include "ui/DeferredIconStyle.h"
#include "ui/GuardedApplication.h"
#include "ui/HandlerGuard.h"
#include "ui/QtDialogs.h"

namespace {

// Answers --version and --help on standard output before anything needs the window system, so
// that both work without a display; nullopt for a start of the program. Other arguments are
// left to Qt, which takes its own (-platform, ...); what it leaves are the files to open.
std::optional<int> answerInformationRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::printf("ostrune %s\n", qPrintable(ostrune::applicationVersion()));
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      std::printf(
          "Usage: ostrune [--version | --help] [FILE...]\n"
          "\n"
          "Starts Ostrune, which works out the files that custom Kingpin maps need and packs\n"
          "them into a zip archive or a self-extracting installer. Its settings file ostrn.ini\n"
          "and the stock lists lie in the working directory when ostrn.ini is there; else, for\n"
          "an installed program, in $XDG_CONFIG_HOME/ostrune (~/.config/ostrune); else in the\n"
          "program's folder when ostrn.ini is there, else in the working directory.\n"
          "Each FILE is opened: a map list (.kml) is loaded into the map list, maps (.bsp,\n"
          ".map) of the map directory join it, an include list (.kil) is loaded into the\n"
          "include list. When Ostrune runs already, the files are handed to it.\n"
          "ostrune-cli does the same work from scripts.\n");
      return 0;
    }
  }
  return std::nullopt;
}

// The program's icon at every size the build drew it at, as its windows show it. The pictures
// are read as the PNG files they are: a reader left to find their format asks each of Qt's
// image plugins first, and so loads them all.
QIcon programIcon() {
  QIcon icon;
  for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Dirs)) {
    QImageReader reader(
        QStringLiteral("%1/apps/%2.png").arg(file.filePath(), ostrune::applicationId()), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull()) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  return icon;
}

// Runs work once, from the event loop, after the first paint of a window and its way to the
// screen: for what the first sight of a window need not wait for.
class AfterFirstPaint : public QObject {
 public:
  explicit AfterFirstPaint(std::function<void()> work) : work_(std::move(work)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, qApp, work_);
    }
    return false;
  }

 private:
  std::function<void()> work_;
};

// The files to open, as absolute paths (a running instance to hand them to has a working
// directory of its own); "--" before them is dropped. An argument that is not valid UTF-8 could
// only name another file than the one meant: it goes into refused, with why.
QStringList filesToOpen(int argc, char** argv, QStringList& refused) {
  QStringList files;
  for (const ostrune::CommandLineArgument& argument : ostrune::commandLineArguments(argc, argv)) {
    if (!argument.utf8) {
      refused.append(QStringLiteral("%1: its name is not valid UTF-8").arg(argument.text));
    } else if (argument.text != QLatin1String("--") && !argument.text.isEmpty()) {
      files.append(QDir::toNativeSeparators(QDir::current().absoluteFilePath(argument.text)));
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = answerInformationRequest(argc, argv)) {
    return *status;
  }
  ostrune::ignoreFileSizeLimitSignal();
  ostrune::requireDisplay(argc, argv);
  // The font configuration is read while the application object connects to the window system.
  ostrune::FontConfigReader fonts;
  ostrune::GuardedApplication app(argc, argv);
  ostrune::displayReached();
  QApplication::setStyle(new ostrune::DeferredIconStyle);
  QStringList refused;
  const QStringList files = filesToOpen(argc, argv, refused);
  QCoreApplication::setApplicationName(QStringLiteral("ostrune"));
  QCoreApplication::setApplicationVersion(ostrune::applicationVersion());
  // The window system matches the windows with the desktop entry, and shows its icon.
  QGuiApplication::setDesktopFileName(ostrune::applicationId());
  // The single-instance marker is taken while the window is made; FormCreate waits for it.
  std::future<std::unique_ptr<ostrune::SingleInstance>> marker =
      ostrune::SingleInstance::tryAcquireAside();
  // The windows get their icon once the first has been painted (the Directories dialog, when the
  // settings file is missing): its pictures need not be decoded first.
  const AfterFirstPaint icon([] { QApplication::setWindowIcon(programIcon()); });
  ostrune::readLoggingRulesNow();
  ostrune::QtDialogs dialogs;
  app.setDialogs(&dialogs);

  // The sound player is loaded with the first sound played.
  ostrune::LoadedSoundPlayer sound(ostrune::soundModuleFolders(ostrune::programDirectory()));
  fonts.wait();  // the window's parts measure their texts as they are made
  ostrune::TMainForm form(dialogs);
  form.setSound(&sound);
  dialogs.setParent(&form);
  // Start-up runs before the event loop, whose guard would catch what it throws: a failure here
  // is shown in the general error box too, and the program ends instead of aborting.
  bool created = false;
  if (!ostrune::runHandler(dialogs, [&] { created = form.FormCreate(std::move(marker)); })) {
    return 1;
  }
  if (!created) {
    // Another instance runs: it takes the files, and comes to the front.
    if (files.isEmpty() && refused.isEmpty()) {
      return 0;
    }
    for (const QString& line : refused) {
      std::fprintf(stderr, "ostrune: not opened: %s\n", qPrintable(line));
    }
    if (files.isEmpty()) {
      return 1;
    }
    const QString why =
        ostrune::InstanceChannel::handOver(ostrune::SingleInstance::markerPathFor(), files);
    if (!why.isEmpty()) {
      std::fprintf(stderr,
                   "ostrune: Ostrune runs already, but the files were not handed to it: %s\n",
                   qPrintable(why));
      return 1;
    }
    return refused.isEmpty() ? 0 : 1;
  }
  // The map-open dialog and the scan's progress window live from here to the end, made hidden
  // once the main window has been painted, before the event loop takes the user's first click;
  // at once when files given to open start a scan as soon as the window is shown.
  std::unique_ptr<ostrune::TFormUpdate> formUpdate;
  const auto createDialogs = [&] {
    form.CreateOpenMapDialog();
    formUpdate = std::make_unique<ostrune::TFormUpdate>();
    form.setFormUpdate(formUpdate.get());
  };
  const bool opening = !files.isEmpty() || !refused.isEmpty();
  if (opening) {
    createDialogs();
  }
  const AfterFirstPaint dialogsAfterPaint([&] {
    if (!formUpdate) {
      createDialogs();
    }
  });
  form.SetWindowSize(640, 480);
  form.show();
  form.SetWindowSize(640, 480);  // again, now that the window system has added its frame
  if (opening) {
    form.openFilesWhenReady(files, refused);
  }
  return app.exec();
}
