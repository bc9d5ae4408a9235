/*
 * Checks the dialogs that write their text to a C stream. Each test gives them a temporary file,
 * calls them and compares everything the file then holds, so a single extra byte fails.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdio>

#include "TestSupport.h"
#include "cli/StderrDialogs.h"

namespace ostrune::cli {
namespace {

// What was written to a stream, read back from its start.
QByteArray contents(std::FILE* stream) {
  // On a stream open for both, reading may follow writing only after a flush or a reposition.
  std::fflush(stream);
  std::rewind(stream);
  QByteArray bytes;
  char buffer[256];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    bytes.append(buffer, qsizetype(got));
  }
  return bytes;
}

TEST(StderrDialogs, EachBoxIsOneLinePrefixedWithItsKind) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  StderrDialogs dialogs(stream);
  dialogs.warning("File skys.txt access error");
  dialogs.error("Cannot open file x.pak");
  dialogs.information("Done!");
  dialogs.plain("Archive created");
  // generalError ends the text with a full stop, which error does not.
  dialogs.generalError("Cannot create directory");
  // "\r\n" becomes one space, and so does a lone "\r" or "\n"; the empty line therefore leaves two
  // spaces before "sixth".
  dialogs.message(MessageIcon::Error, "Error", "first\r\nsecond\nthird\rfourth\n\nsixth");
  EXPECT_EQ(contents(stream),
            "warning: File skys.txt access error\n"
            "error: Cannot open file x.pak\n"
            "information: Done!\n"
            "Archive created\n"
            "error: Cannot create directory.\n"
            "error: first second third fourth  sixth\n");
  std::fclose(stream);
}

TEST(StderrDialogs, FileDialogsAreCancelled) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  StderrDialogs dialogs(stream);
  const FileDialogOptions options{"Save Zip", "/tmp", "Zip (*.zip)|*.zip", "zip"};
  EXPECT_EQ(dialogs.openFileName(options), std::nullopt);
  EXPECT_EQ(dialogs.saveFileName(options), std::nullopt);
  EXPECT_EQ(contents(stream), "");
  std::fclose(stream);
}

}  // namespace
}  // namespace ostrune::cli
