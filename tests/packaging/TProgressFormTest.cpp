// The "Packing into ZIP" window, filled by the packing progress handler.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include "archiver/ZipArchiverProgress.h"
#include "packaging/TProgressForm.h"

namespace ostrune {
namespace {

TEST(TProgressForm, StartsAsTheWindowIsLaidOut) {
  QWidget owner;
  TProgressForm form(&owner);
  EXPECT_EQ(form.windowTitle(), "Packing into ZIP");
  EXPECT_EQ(form.size(), QSize(364, 135));
  EXPECT_FALSE(form.isModal());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form.parentWidget(), &owner);

  // The labels that size themselves start at their place and hold their whole text.
  struct Label {
    QLabel* label;
    QString text;
    QRect geometry;
    bool autoSize;
  } labels[] = {
      {form.Label1, "Current being zipped:", {24, 8, 123, 16}, true},
      {form.FileBeingZipped, "Wait...", {24, 24, 313, 16}, false},
      {form.Label2, "Current", {24, 56, 42, 16}, true},
      {form.Label3, "Total", {32, 80, 28, 16}, true},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(l.label->text(), l.text);
    if (l.autoSize) {
      EXPECT_EQ(l.label->pos(), l.geometry.topLeft()) << l.text.toStdString();
      EXPECT_GE(l.label->width(), l.label->fontMetrics().horizontalAdvance(l.text));
    } else {
      EXPECT_EQ(l.label->geometry(), l.geometry) << l.text.toStdString();
    }
    EXPECT_EQ(l.label->font().family(), "Arial");
    EXPECT_EQ(l.label->font().pixelSize(), 13);
  }
  for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 10001);
    EXPECT_EQ(bar->value(), 1);
  }
  EXPECT_EQ(form.ProgressBar1->geometry(), QRect(72, 56, 265, 16));
  EXPECT_EQ(form.ProgressBar2->geometry(), QRect(72, 80, 265, 16));
  EXPECT_EQ(form.StatusBar1->geometry(), QRect(0, 116, 364, 19));
  EXPECT_EQ(form.StatusPanels[0]->width(), 150);
  EXPECT_EQ(form.StatusPanels[1]->width(), 200);
  EXPECT_EQ(form.StatusPanels[0]->text(), "");
  EXPECT_EQ(form.StatusPanels[1]->text(), "");
}

TEST(TProgressForm, TheHandlerFillsItAndEscapeDoesNotCloseIt) {
  TProgressForm form(nullptr);
  ZipArchiverProgress handler;
  handler.setView(&form);
  form.display();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  handler(ptTotalFiles, {}, 3);
  handler(ptTotalBytes, {}, 4000);
  handler(ptFileStart, "main/env/citybk.tga", 4000);
  handler(ptBytesDone, {}, 1);
  EXPECT_EQ(form.FileBeingZipped->text(), "main/env/citybk.tga");
  EXPECT_EQ(form.ProgressBar1->value(), 3);
  EXPECT_EQ(form.ProgressBar2->value(), 3);
  EXPECT_EQ(form.StatusPanels[0]->text(), "Total size: 3 Kb");
  EXPECT_EQ(form.StatusPanels[1]->text(), "3 files");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace ostrune
