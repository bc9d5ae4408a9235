/*
 * Checks the text that message boxes and file dialogs leave on a stream when no window exists. The
 * stream tests hand a temporary file to the dialogs, call them, and compare all the bytes through
 * one read-back helper; the wording rules are checked directly on the function that builds a line.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdio>

#include "TestSupport.h"
#include "cli/Command.h"
#include "cli/StderrDialogs.h"

namespace ostrune::cli {
namespace {

// What was written to a stream, read back from its start.
QByteArray contents(std::FILE* stream) {
  // The dialogs wrote through this same stream, and C requires a flush or reposition before
  // reading after a write.
  std::fflush(stream);
  std::rewind(stream);
  QByteArray bytes;
  char buffer[256];
  size_t got = 0;
  // With an item size of 1 the result is a byte count, so a short last block is kept: 300 bytes
  // arrive as 256 and 44.
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    bytes.append(buffer, qsizetype(got));
  }
  return bytes;
}

TEST(StderrDialogs, EachBoxIsOneLineInTheToolsOneForm) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  StderrDialogs dialogs(stream);
  dialogs.warning("File skys.txt access error");
  dialogs.error("Cannot open file x.pak");
  dialogs.information("Done!");
  dialogs.plain("There are no files to add (10301).");
  dialogs.generalError("Cannot create directory");
  // A CR LF pair becomes one space, but two line feeds become two, hence the double space before
  // "sixth".
  dialogs.message(MessageIcon::Error, "Error", "first\r\nsecond\nthird\rfourth\n\nsixth");
  EXPECT_EQ(contents(stream),
            "warning: file skys.txt access error\n"
            "error: cannot open file x.pak\n"
            "information: done!\n"
            "error: there are no files to add (10301)\n"
            "error: cannot create directory\n"
            "error: first second third fourth  sixth\n");
  // Closing also deletes the temporary file; a failed EXPECT does not return early, so this is
  // still reached.
  std::fclose(stream);
}

// A message begins in lower case and ends without a full stop, but a name that begins it keeps
// its letters.
TEST(StderrDialogs, AMessageBeginsInLowerCaseUnlessANameBeginsIt) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"Invalid BSP file.", "error: invalid BSP file"},
      {"BSP file damaged", "error: BSP file damaged"},
      {"Kingpin.exe is missing", "error: Kingpin.exe is missing"},
      {"City1.bsp lost", "error: City1.bsp lost"},
      {"/games/Kp is a folder.", "error: /games/Kp is a folder"},
      {"No pak file: none", "error: no pak file: none"},
      {"Wait...", "error: wait..."},
      {"A", "error: A"},
      {"", "error: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageLine(MessageIcon::Error, c.text), c.line) << c.text;
  }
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
