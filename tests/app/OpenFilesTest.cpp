// Files given to the program to open, on its command line or by a later start through the
// running instance's channel: lists and maps go into their lists, and wait while the window is
// busy; the channel takes only whole frames of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <memory>

#include "BspBuilder.h"
#include "ListTestSupport.h"
#include "ModalWidgets.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "app/InstanceChannel.h"
#include "app/TMainForm.h"
#include "process/SingleInstance.h"

namespace ostrune {
namespace {

using test::entriesOf;

class OpenFilesTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeSettings("ostrn.ini", "game", dir());
    for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
      writeFile(name, "");
    }
    writeFile("game/main/maps/city1.bsp", test::BspBuilder().build());
    writeFile("game/main/maps/city2.map", "{\n}\n");
    writeFile("lists/maps.kml", "city1.bsp\r\n");
    writeFile("lists/extra.kil", "/main/maps/<MAP>.txt\r\n");
    writeFile("lists/notes.txt", "");
  }
  test::RecordingDialogs dialogs;
};

TEST_F(OpenFilesTest, ListsAndMapsGivenToOpenGoIntoTheirLists) {
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  form.OpenFiles({path("lists/extra.kil"), path("lists/maps.kml"), path("game/main/maps/city2.map"),
                  path("lists/notes.txt"), path("lists/gone.kml")},
                 {"caf\\xE9.kml: its name is not valid UTF-8"});
  EXPECT_EQ(entriesOf(*form.ListBoxMaps), (QStringList{"city1.bsp", "city2.map"}));
  EXPECT_EQ(entriesOf(*form.ListBoxInclude), QStringList{"/main/maps/<MAP>.txt"});
  // The include rule expands for both maps, which came first.
  EXPECT_TRUE(form.state().PackageList.contains(u"/main/maps/city2.txt"));
  EXPECT_EQ(dialogs.texts(),
            QStringList{"These files were not opened:\n"
                        "caf\\xE9.kml: its name is not valid UTF-8\n" +
                        path("lists/notes.txt") +
                        ": it is neither a map (.bsp, .map), nor a map list (.kml), nor an "
                        "include list (.kil)\n" +
                        path("lists/gone.kml") + ": there is no such file"});
}

// Files that come while the window is not shown yet, or while a dialog waits for the user, wait
// until it is shown and the dialog has closed.
TEST_F(OpenFilesTest, FilesWaitUntilTheWindowIsShownAndNoDialogIsOpen) {
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  form.openFilesWhenReady({path("lists/maps.kml")});
  QTest::qWait(100);
  EXPECT_EQ(form.ListBoxMaps->count(), 0);
  form.show();
  QTRY_COMPARE(entriesOf(*form.ListBoxMaps), QStringList{"city1.bsp"});

  bool waited = false;
  test::onNextModal([&](QWidget* modal) {
    form.openFilesWhenReady({path("game/main/maps/city2.map")});
    QTest::qWait(600);
    waited = entriesOf(*form.ListBoxMaps) == QStringList{"city1.bsp"};
    EXPECT_EQ(entriesOf(*form.ListBoxMaps), QStringList{"city1.bsp"});
    modal->close();
  });
  form.MMOptionDirClick();
  EXPECT_TRUE(waited);
  QTRY_COMPARE(entriesOf(*form.ListBoxMaps), (QStringList{"city1.bsp", "city2.map"}));
  EXPECT_TRUE(dialogs.shown().empty());
}

// A later start hands its files over through the channel beside the marker that the running
// instance holds.
TEST_F(OpenFilesTest, TheRunningInstanceTakesTheFilesOfALaterStart) {
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  form.show();
  const QString marker = SingleInstance::markerPathFor();
  QString why = QStringLiteral("not run");
  // As the later start does it, from a thread of its own: it waits for the answer, which this
  // event loop gives.
  std::unique_ptr<QThread> sender(QThread::create(
      [&] { why = InstanceChannel::handOver(marker, {path("lists/maps.kml")}, 20000); }));
  sender->start();
  QTRY_COMPARE_WITH_TIMEOUT(entriesOf(*form.ListBoxMaps), QStringList{"city1.bsp"}, 20000);
  QTRY_VERIFY(sender->isFinished());
  ASSERT_TRUE(sender->wait(20000));
  EXPECT_EQ(why, QString());
}

// The channel listens once the window has been painted, and a second after start-up at the
// latest: a window that is not painted (started minimised) takes the files too.
TEST_F(OpenFilesTest, AWindowNotYetPaintedStillTakesTheFilesOfALaterStart) {
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  QString why = QStringLiteral("not run");
  std::unique_ptr<QThread> sender(QThread::create([&] {
    why =
        InstanceChannel::handOver(SingleInstance::markerPathFor(), {path("lists/maps.kml")}, 5000);
  }));
  sender->start();
  QTRY_VERIFY_WITH_TIMEOUT(sender->isFinished(), 10000);
  ASSERT_TRUE(sender->wait(10000));
  EXPECT_EQ(why, QString());
}

class InstanceChannelTest : public test::TempDirTest {
 protected:
  // Sends bytes as a client, in the pieces given, and gives what the channel answered before it
  // ended the connection.
  QByteArray send(const QList<QByteArray>& pieces) {
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath(path("marker")));
    EXPECT_TRUE(socket.waitForConnected(5000));
    for (const QByteArray& piece : pieces) {
      socket.write(piece);
      socket.flush();
      QTest::qWait(20);
    }
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
      QTest::qWait(10);
      answer += socket.readAll();
    }
    EXPECT_NE(socket.state(), QLocalSocket::ConnectedState) << "the channel kept the connection";
    return answer + socket.readAll();
  }
  static QByteArray frame(const QByteArray& paths, quint32 length) {
    char bytes[4];
    qToLittleEndian(length, bytes);
    return "OSTRUNE-OPEN 1\n" + QByteArray(bytes, 4) + paths;
  }
};

TEST_F(InstanceChannelTest, OnlyAWholeFrameOfItsOwnIsTaken) {
  InstanceChannel channel(path("marker"));
  ASSERT_TRUE(channel.listen()) << channel.errorString().toStdString();
  QSignalSpy received(&channel, &InstanceChannel::filesReceived);
  const QByteArray paths = QByteArray("/a/x.kml") + '\0' + "/b/caf\xC3\xA9.kil" + '\0';
  const QByteArray whole = frame(paths, quint32(paths.size()));
  const struct {
    const char* what;
    QList<QByteArray> pieces;
    QByteArray answer;
    bool taken;
  } cases[] = {
      {"a whole frame", {whole}, "OK\n", true},
      {"a frame in three pieces", {whole.left(5), whole.mid(5, 17), whole.mid(22)}, "OK\n", true},
      {"another tag", {"GET / HTTP/1.0\r\n\r\n"}, "", false},
      {"a length above the limit",
       {frame("x", quint32(InstanceChannel::kMaxFrame + 1))},
       "",
       false},
      {"bytes after the frame", {whole + "more"}, "", false},
      {"a path without its end", {frame("/a/x.kml", 8)}, "", false},
  };
  for (const auto& c : cases) {
    received.clear();
    EXPECT_EQ(send(c.pieces), c.answer) << c.what;
    QTest::qWait(20);
    ASSERT_EQ(received.size(), c.taken ? 1 : 0) << c.what;
    if (c.taken) {
      EXPECT_EQ(received.first().first().toStringList(),
                (QStringList{"/a/x.kml", u"/b/caf\u00E9.kil"_qs}))
          << c.what;
    }
  }
}

// The program itself, started while another instance holds the marker, hands its files over as
// absolute paths and ends; a name that is not UTF-8 is named on standard error.
TEST_F(InstanceChannelTest, ALaterStartOfTheProgramHandsItsFilesOver) {
  SingleInstance running;
  ASSERT_TRUE(running.tryAcquire());
  InstanceChannel channel(running.markerPath());
  ASSERT_TRUE(channel.listen());
  QSignalSpy received(&channel, &InstanceChannel::filesReceived);
  writeFile("lists/maps.kml", "");
  QProcess later;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  later.setProcessEnvironment(env);
  later.setWorkingDirectory(dir());
  later.start("/bin/sh", {"-c", "exec \"$0\" lists/maps.kml \"$(printf 'x\\351.kil')\" -- /abs.kil",
                          QStringLiteral(OSTRUNE_BINARY)});
  ASSERT_TRUE(received.wait(30000));
  EXPECT_EQ(received.first().first().toStringList(),
            (QStringList{path("lists/maps.kml"), "/abs.kil"}));
  QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 30000);
  EXPECT_EQ(later.exitCode(), 1);
  EXPECT_EQ(later.readAllStandardError(),
            "ostrune: not opened: x\\xE9.kil: its name is not valid UTF-8\n");
  EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
}

}  // namespace
}  // namespace ostrune
