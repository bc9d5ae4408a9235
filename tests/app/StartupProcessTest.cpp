// Starts the real program as a separate process to check the single-instance rule as users
// meet it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

#include "TestSupport.h"
#include "process/AppInfo.h"
#include "process/SingleInstance.h"

namespace ostrune {
namespace {

class StartupProcessTest : public test::TempDirTest {
 protected:
  // Starts the program in the test's folder, with this process's runtime directory.
  void start(QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir());
    program.start(QStringLiteral(OSTRUNE_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
  }
  // A settings file and empty stock lists in the test's folder, for a start that goes on.
  void writeSettings() {
    writeFile("ostrn.ini", "[Path]\r\n");
    for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
      writeFile(name, "");
    }
  }
};

TEST_F(StartupProcessTest, SecondInstanceQuitsAtOnceAndSilently) {
  SingleInstance running;  // stands for the first instance
  ASSERT_TRUE(running.tryAcquire());
  // Without a settings file a start that went on would wait in the Directories dialog.
  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
  EXPECT_TRUE(running.held());
}

// Waits until the started program has written its own process id into the single-instance
// marker, or has ended, or 30 s have passed; gives the marker's first line as last read.
QByteArray waitForOwnMarker(const QProcess& program, const SingleInstance& probe) {
  const QByteArray pid = QByteArray::number(program.processId());
  QDeadlineTimer deadline(30000);
  QByteArray marker;
  while (!deadline.hasExpired() && program.state() == QProcess::Running) {
    QFile file(probe.markerPath());
    if (file.open(QIODevice::ReadOnly)) {
      marker = file.readLine().trimmed();
      if (marker == pid) {
        break;
      }
    }
    QThread::msleep(20);
  }
  return marker;
}

TEST_F(StartupProcessTest, MarkerOfADeadInstanceDoesNotBlockAStart) {
  SingleInstance probe;
  {
    QFile stale(probe.markerPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("99999999\nostrune\n\n");
  }
  writeSettings();
  QProcess program;
  start(program);
  // The new instance takes the marker over: its own process id appears in it.
  const QByteArray pid = QByteArray::number(program.processId());
  EXPECT_EQ(waitForOwnMarker(program, probe), pid);
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  program.waitForFinished(10000);
}

// --version and --help answer on standard output and end, even where no window system could
// be reached: they must not need one.
TEST_F(StartupProcessTest, VersionAndHelpNeedNoDisplay) {
  EXPECT_EQ(applicationTitle(), "Ostrune v" + applicationVersion());
  for (const QString& argument : {QStringLiteral("--version"), QStringLiteral("--help")}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir());
    program.start(QStringLiteral(OSTRUNE_BINARY), {argument});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray out = program.readAllStandardOutput();
    if (argument == "--version") {
      EXPECT_EQ(out, "ostrune " + applicationVersion().toUtf8() + "\n");
    } else {
      EXPECT_TRUE(out.startsWith("Usage: ostrune [--version | --help] [FILE...]\n"))
          << out.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
}

// Started where there is no desktop (over ssh, from a script), the program says that no display
// was found and ends with status 1, instead of Qt's abort and its advice to reinstall.
TEST_F(StartupProcessTest, WithoutADisplayTheProgramSaysSoAndEndsWithStatusOne) {
  const QString advice =
      ". Ostrune opens a window on the desktop; ostrune-cli does its work without one.\n";
  const struct {
    const char* display;  // DISPLAY, or none
    QString err;
  } cases[] = {
      {nullptr, "ostrune: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set" + advice},
      // A display that nobody serves: Qt's platform plugin cannot connect.
      {":65000", "ostrune: no display found: could not connect to display :65000" + advice},
  };
  for (const auto& c : cases) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    if (c.display != nullptr) {
      env.insert("DISPLAY", c.display);
    }
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir());
    program.start(QStringLiteral(OSTRUNE_BINARY), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()), c.err);
    EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
  }
}

// Qt's own options name the window system too (-platform, and -display for X11): a start that
// gives one has a display, whatever the environment says. Here it meets a running instance and
// quits at once, as a start on a desktop does.
TEST_F(StartupProcessTest, APlatformGivenOnTheCommandLineIsADisplay) {
  SingleInstance running;
  ASSERT_TRUE(running.tryAcquire());
  for (const QStringList& arguments :
       {QStringList{"-platform", "offscreen"}, QStringList{"--platform", "offscreen"}}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir());
    program.start(QStringLiteral(OSTRUNE_BINARY), arguments);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << arguments.join(' ').toStdString();
    EXPECT_EQ(program.readAllStandardError(), "") << arguments.join(' ').toStdString();
  }
}

#ifdef Q_OS_LINUX
// Whether the process ignores a signal, from the mask of ignored signals in /proc.
bool ignoresSignal(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return false;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigIgn:")) {
      bool ok = false;
      const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
      return ok && (mask >> (signal - 1) & 1) != 0;
    }
  }
  return false;
}

// A write cut short by a file-size limit must fail with an error the program reports, instead of
// the signal that would end it without a word.
TEST_F(StartupProcessTest, TheProgramIgnoresTheFileSizeLimitSignal) {
  writeSettings();
  SingleInstance probe;
  QProcess program;
  start(program);
  // Once the program holds the marker, start-up has gone past the first line of main. A marker
  // that another run left behind does not count.
  waitForOwnMarker(program, probe);
  EXPECT_TRUE(ignoresSignal(program.processId(), SIGXFSZ));
  EXPECT_FALSE(ignoresSignal(program.processId(), SIGTERM));
  program.terminate();
  program.waitForFinished(10000);
}

// The libraries the process has loaded, by their file names.
QStringList loadedLibraries(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  QStringList names;
  if (maps.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : maps.readAll().split('\n')) {
      const QString name = QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
      if (name.contains(QLatin1String(".so")) && !names.contains(name)) {
        names.append(name);
      }
    }
  }
  return names;
}

// The window starts without what it needs only later: the sound player (Qt Multimedia, with Qt
// Network and the audio stack below it) until a sound is played, and Qt's image plugins until a
// picture that needs one is shown.
TEST_F(StartupProcessTest, TheWindowStartsWithoutTheSoundPlayerAndTheImagePlugins) {
  writeSettings();
  SingleInstance probe;
  QProcess program;
  start(program);
  waitForOwnMarker(program, probe);
  QThread::msleep(500);  // the window is shown, painted and given its icon meanwhile
  ASSERT_EQ(program.state(), QProcess::Running);
  const QStringList loaded = loadedLibraries(program.processId());
  // The widgets are there, and none of what comes later.
  EXPECT_TRUE(loaded.filter(QRegularExpression("^libQt6Widgets")).size() == 1)
      << loaded.join(' ').toStdString();
  for (const QString& name : loaded) {
    EXPECT_FALSE(
        name.startsWith(QLatin1String("libQt6Multimedia")) ||
        name.startsWith(QLatin1String("libQt6Network")) ||
        name.startsWith(QLatin1String("libsoundplayer")) ||
        name.startsWith(QLatin1String("libpulse")) || name.startsWith(QLatin1String("libqgif")) ||
        name.startsWith(QLatin1String("libqjpeg")) || name.startsWith(QLatin1String("libqico")))
        << name.toStdString();
  }
  program.terminate();
  program.waitForFinished(10000);
}
#endif

}  // namespace
}  // namespace ostrune
