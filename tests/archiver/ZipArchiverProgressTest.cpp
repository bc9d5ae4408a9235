// The packing progress handler: its counters, the bars' positions and the status texts.
#include <gtest/gtest.h>

#include <QStringList>

#include "archiver/PackingProgressView.h"
#include "archiver/ZipArchiverProgress.h"

namespace ostrune {
namespace {

// Keeps what the handler shows.
class RecordingView : public PackingProgressView {
 public:
  void display() override { ++shown; }
  void setFileBeingZipped(const QString& name) override { file = name; }
  void setCurrentPosition(int position) override { current = position; }
  void setTotalPosition(int position) override { total = position; }
  void setStatusPanel(int panel, const QString& text) override { panels[panel] = text; }

  int shown = 0;
  QString file = QStringLiteral("Wait...");
  int current = 1;
  int total = 1;
  QString panels[2];
};

TEST(ZipArchiverProgress, BarPositionsRoundHalvesToEvenAndStayInTheBar) {
  struct Case {
    qint64 done;
    qint64 size;
    int position;
  } cases[] = {
      {1, 3, 3334},  // 3333.33 rounds down, plus 1
      {1, 4000, 3},  // 2.5 goes to the even 2, plus 1
      {3, 4000, 9},  // 7.5 goes to the even 8
      {2, 3, 6668},  // 6666.67 rounds up
      {0, 5, 1},
      {5, 5, 10001},
      {6, 5, 10001},  // more bytes than the file has: full
      {1000, -5, 1},  // a negative size, as a 32-bit report gives for 2 GB: empty
      {-7, 3, 1},
      {qint64(1) << 62, 1, 10001},  // far beyond: still full, no overflow
      {-(qint64(1) << 62), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZipArchiverProgress::barPosition(c.done, c.size), c.position)
        << c.done << " of " << c.size;
  }
}

TEST(ZipArchiverProgress, ReportsMoveTheBarsAndSetTheTexts) {
  RecordingView view;
  ZipArchiverProgress handler;
  handler.setView(&view);

  handler(ptTotalFiles, {}, 1);
  EXPECT_EQ(view.panels[1], "1 files");
  handler(ptTotalBytes, {}, 1023);
  EXPECT_EQ(view.panels[0], "Total size: 0 Kb");
  handler(ptTotalBytes, {}, 2048);
  EXPECT_EQ(view.panels[0], "Total size: 2 Kb");
  EXPECT_EQ(handler.TotalSize, 2048);
  EXPECT_EQ(view.total, 1);

  handler(ptFileStart, "main/maps/a.bsp", 3);
  EXPECT_EQ(view.file, "main/maps/a.bsp");
  EXPECT_EQ(view.current, 1);
  EXPECT_EQ(handler.CurrentFileSize, 3);
  handler(ptBytesDone, {}, 1);
  EXPECT_EQ(view.current, 3334);
  EXPECT_EQ(view.total, ZipArchiverProgress::barPosition(1, 2048));
  handler(ptBytesDone, {}, 2);
  EXPECT_EQ(view.current, 10001);
  EXPECT_EQ(handler.CurrentFileDone, 3);
  EXPECT_EQ(handler.TotalDone, 3);

  // A 0-byte file: its first report fills the bar.
  handler(ptFileStart, "empty.txt", 0);
  EXPECT_EQ(view.current, 1);
  handler(ptBytesDone, {}, 0);
  EXPECT_EQ(view.current, 10001);

  handler(ptBatchEnd, {}, 0);
  EXPECT_EQ(view.file, "");
  EXPECT_EQ(view.current, 1);
  EXPECT_EQ(view.total, 1);
  EXPECT_EQ(view.panels[0], "");
  EXPECT_EQ(view.panels[1], "");
  // The display is reset, the counters are not.
  EXPECT_EQ(handler.TotalDone, 3);
  EXPECT_EQ(handler.TotalSize, 2048);
  EXPECT_EQ(view.shown, 0);  // showing the window is the command's business
}

TEST(ZipArchiverProgress, BytesBeforeAnyTotalLeaveTheTotalBarAlone) {
  RecordingView view;
  ZipArchiverProgress handler;
  handler.setView(&view);
  view.total = 77;
  handler(ptFileStart, "a", 10);
  handler(ptBytesDone, {}, 5);
  EXPECT_EQ(view.current, 5001);
  EXPECT_EQ(view.total, 77);
  EXPECT_EQ(handler.TotalDone, 5);
}

TEST(ZipArchiverProgress, NegativeSizesFromLargeFilesShowEmptyBarsAndNegativeKilobytes) {
  RecordingView view;
  ZipArchiverProgress handler;
  handler.setView(&view);
  handler(ptTotalBytes, {}, -2048);
  EXPECT_EQ(view.panels[0], "Total size: -2 Kb");
  handler(ptFileStart, "huge.pak", -1);
  handler(ptBytesDone, {}, 65536);
  EXPECT_EQ(view.current, 1);
  EXPECT_EQ(view.total, 1);
}

TEST(ZipArchiverProgress, SizesBeyondTwoGigabytesShowTheirTrueTotalAndMoveTheBarsInProportion) {
  RecordingView view;
  ZipArchiverProgress handler;
  handler.setView(&view);
  constexpr qint64 big = 2469606196;  // 2.3 GB
  handler(ptTotalBytes, {}, big);
  EXPECT_EQ(view.panels[0], "Total size: 2411724 Kb");
  handler(ptFileStart, "huge.pak", big);
  handler(ptBytesDone, {}, big / 2);
  EXPECT_EQ(view.current, 5001);
  EXPECT_EQ(view.total, 5001);
}

TEST(ZipArchiverProgress, WithoutAViewAReportChangesNothing) {
  ZipArchiverProgress handler;
  handler(ptTotalBytes, {}, 100);
  handler(ptFileStart, "a", 10);
  handler(ptBytesDone, {}, 5);
  EXPECT_EQ(handler.TotalSize, 0);
  EXPECT_EQ(handler.CurrentFileSize, 0);
  EXPECT_EQ(handler.TotalDone, 0);
}

}  // namespace
}  // namespace ostrune
