// The trash: a file moved there can be had back, and its record names it as file managers read it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "TestSupport.h"
#include "files/Trash.h"

namespace ostrune {
namespace {

class TrashTest : public test::TempDirTest {};

TEST_F(TrashTest, TheRecordNamesTheFileUrlEscaped) {
  const QString trash =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  struct Case {
    QString name;
    QByteArray escaped;
  };
  for (const Case& c :
       {Case{QString::fromUtf8("Café setup.zip"), "Caf%C3%A9%20setup.zip"},
        Case{"100%.zip", "100%25.zip"}, Case{"plain-name_1.zip", "plain-name_1.zip"}}) {
    const QString file = writeFile(c.name, "the user's file");
    ASSERT_TRUE(moveToTrash(file)) << c.name.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(readFile(trash + "/files/" + c.name), "the user's file");
    const QByteArray record = readFile(trash + "/info/" + c.name + ".trashinfo");
    EXPECT_TRUE(record.startsWith("[Trash Info]\n")) << record.toStdString();
    const QByteArray folder = QFile::encodeName(dir()).toPercentEncoding("/");
    EXPECT_TRUE(record.contains("\nPath=" + folder + "/" + c.escaped + "\n"))
        << record.toStdString();
    EXPECT_TRUE(record.contains("\nDeletionDate=")) << record.toStdString();
  }
}

}  // namespace
}  // namespace ostrune
