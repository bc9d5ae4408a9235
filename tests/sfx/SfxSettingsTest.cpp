/*
 * Checks how the [SFX] section of the settings file becomes the values that Make Zip starts from.
 * A missing key and an unknown value are different cases: without OverwriteMode the mode is
 * OvrConfirm, while an unknown or empty one gives no mode at all. The program's folder is passed
 * in beside the parsed file because an icon can be named relative to it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "files/IniFile.h"
#include "sfx/SfxSettings.h"

namespace ostrune {
namespace {

class SfxSettingsTest : public test::TempDirTest {
 protected:
  MakeZipSfxSettings read(const QByteArray& section) {
    // The file is written anew for each call, so no key carries over between cases. The added text
    // must open its own section, or its keys would land in [Path].
    writeFile("ostrn.ini", "[Path]\r\nGameInstallDir=/games\r\n" + section);
    return readMakeZipSfxSettings(IniFile(path("ostrn.ini")), dir());
  }
};

TEST_F(SfxSettingsTest, MissingKeysGiveMakeZipsDefaults) {
  const MakeZipSfxSettings values = read("");
  EXPECT_EQ(values.caption, "Install Kingpin Map");
  EXPECT_EQ(values.message, "");
  EXPECT_EQ(values.commandLine, "");
  EXPECT_EQ(values.overwriteMode, OvrConfirm);
  // Unlike the options dialog, Make Zip's default icon is the stub's own.
  EXPECT_EQ(values.iconPath, "");
}

TEST_F(SfxSettingsTest, TheMessageKindBecomesItsPrefix) {
  struct Case {
    const char* section;
    QString message;
  } cases[] = {
      {"[SFX]\r\nMessage=Hello\r\n", "Hello"},
      {"[SFX]\r\nMessage=Hello\r\nMessageType=Standard\r\n", "Hello"},
      {"[SFX]\r\nMessage=Hello\r\nMessageType=Information\r\n", QChar(1) + QString("Hello")},
      {"[SFX]\r\nMessage=Hello\r\nMessageType=Confirmation\r\n", QChar(2) + QString("Hello")},
      {"[SFX]\r\nMessage=Hello\r\nMessageType=information\r\n", "Hello"},  // exact case
      {"[SFX]\r\nMessage=\r\nMessageType=Information\r\n", QString(QChar(1))},
      {"[SFX]\r\nMessage=<none>\r\nMessageType=Confirmation\r\n", ""},
      {"[SFX]\r\nMessage=<NONE>\r\n", "<NONE>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.section).message, c.message) << c.section;
  }
}

TEST_F(SfxSettingsTest, CommandLineOverwriteModeAndIcon) {
  EXPECT_EQ(read("[SFX]\r\nCommandLine=<none>\r\n").commandLine, "");
  EXPECT_EQ(read("[SFX]\r\nCommandLine=notepad.exe|><Readme.txt\r\n").commandLine,
            "notepad.exe|><Readme.txt");

  struct Mode {
    const char* value;
    std::optional<OvrOpts> mode;
  } modes[] = {
      {"Confirm", OvrConfirm}, {"Always", OvrAlways},
      {"Never", OvrNever},     {"always", std::nullopt},  // the component keeps the mode it had
      {"", std::nullopt},
  };
  for (const Mode& m : modes) {
    EXPECT_EQ(read(QByteArray("[SFX]\r\nOverwriteMode=") + m.value + "\r\n").overwriteMode, m.mode)
        << m.value;
  }

  EXPECT_EQ(read("[SFX]\r\nIcon=sfx\r\n").iconPath, "");
  // Other values pass through as they stand, although the test creates no such file.
  EXPECT_EQ(read("[SFX]\r\nIcon=/icons/mine.ico\r\n").iconPath, "/icons/mine.ico");
  EXPECT_EQ(read("[SFX]\r\nIcon=SFX\r\n").iconPath, "SFX");  // exact case: a file's name
  // "ostrn" names the icon next to the program, found without regard to case.
  EXPECT_EQ(read("[SFX]\r\nIcon=ostrn\r\n").iconPath, dir() + "/ostrn.ico");
  // The order matters: the check above needs the folder without an icon and gets the plain
  // lower-case name, the one below gets the name as the file spells it.
  writeFile("OSTRN.ICO", "x");
  EXPECT_EQ(read("[SFX]\r\nIcon=ostrn\r\n").iconPath, dir() + "/OSTRN.ICO");
}

}  // namespace
}  // namespace ostrune
