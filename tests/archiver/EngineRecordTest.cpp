// The parameter record of an add, field by field, as the engine reads it.
#include <gtest/gtest.h>

#include <QString>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "archiver/EngineRecord.h"
#include "archiver/TZipArchiver.h"

namespace ostrune {
namespace {

// Gives each test an archiver holding the least an add needs, a zip name and one file
// specification. A test then changes public settings on it and builds an EngineRecord from it, so
// a field that differs from the defaults can be traced to the setting just changed.
class EngineRecordTest : public ::testing::Test {
 protected:
  EngineRecordTest() {
    zip.setZipFileName(QStringLiteral("/nowhere/pack.zip"));
    zip.FSpecArgs = {QStringLiteral("/main/maps/a.bsp")};
  }
  test::RecordingDialogs dialogs;
  // Must stay below dialogs: members are built in declaration order and destroyed in reverse, so
  // the dialogs exist before the archiver takes them and outlive it.
  TZipArchiver zip{dialogs};
};

TEST_F(EngineRecordTest, FixedFieldsWithTheDefaultSettings) {
  // Only the address matters; the record carries the window as a bare pointer, so any object can
  // stand for it.
  int window = 0;
  zip.setMainWindow(&window);
  EngineRecord record(zip, ZipEngineVersion);
  const EngineParams& p = *record.params();
  // data() yields whichever layout was built. Here that is the newer one; for engine 150 it is the
  // old one and params() is null.
  EXPECT_EQ(record.data(), &p);
  EXPECT_EQ(p.window, &window);
  EXPECT_EQ(p.component, &zip);
  EXPECT_EQ(p.componentVersion, 160);
  EXPECT_EQ(p.callback, &TZipArchiver::EngineCallback);
  EXPECT_EQ(p.trace, 0);
  EXPECT_EQ(p.password, nullptr);
  EXPECT_STREQ(
      p.storeSuffixes,
      ".gif:.png:.z:.zip:.zoo:.arc:.lzh:.arj:.taz:.tgz:.lha:.rar:.ace:.cab:.gz:.gzip:.jar");
  EXPECT_EQ(p.encrypt, 0);
  EXPECT_EQ(p.hiddenFiles, 0);
  EXPECT_EQ(p.volume, 0);
  EXPECT_EQ(p.reserved40, 0);
  // Fields named "no..." are inverted: they hold -1 while their option is absent and 0 once it is
  // set. A 32-bit flag that is on is -1, not 1.
  EXPECT_EQ(p.noSeparateDirs, -1);
  EXPECT_EQ(p.reserved48, 0);
  EXPECT_EQ(p.verbose, 0);
  EXPECT_EQ(p.minusOne56, -1);
  EXPECT_EQ(p.compLevel, 9);
  EXPECT_EQ(p.reserved68, 0);
  EXPECT_EQ(p.noDirNames, -1);
  EXPECT_EQ(p.recurse, 0);
  EXPECT_EQ(p.minusOne80, -1);
  EXPECT_EQ(p.forceDos, 0);
  EXPECT_EQ(p.move, 0);
  EXPECT_EQ(p.reserved92, 0);
  EXPECT_EQ(p.update, 0);
  EXPECT_EQ(p.freshen, 0);
  EXPECT_EQ(p.reserved104, 0);
  EXPECT_EQ(p.zipTime, 0);
  EXPECT_EQ(p.fileSpecCount, 1);
  EXPECT_STREQ(p.zipFileName, "/nowhere/pack.zip");
  EXPECT_EQ(p.tempDir, nullptr);
  EXPECT_EQ(p.archiveComment, nullptr);
  EXPECT_EQ(p.archiveOnly, 0);
  EXPECT_EQ(p.resetArchive, 0);
  // The specifications live in the record object itself and the parameters only point at them, so
  // the EngineRecord has to outlive every use of the pointer.
  EXPECT_EQ(p.fileSpecs, record.fileSpecs().data());
  EXPECT_EQ(p.excludeCount, 0);
  EXPECT_EQ(p.excludeSpecs, nullptr);
  for (int32_t field : p.memoryArchive) {
    EXPECT_EQ(field, 0);
  }
  EXPECT_EQ(p.allowUndo, -1);
  EXPECT_EQ(p.codePage, 0);
  EXPECT_EQ(p.seven, 7);
}

// Each add option and the field it sets, with the value the field holds without it.
TEST_F(EngineRecordTest, EachAddOptionSetsItsField) {
  // The pointer to member lets one loop check fields of the same type by table. AddDirNames, for
  // example, must give noDirNames 0 when set and -1 when not.
  struct Case {
    AddOptsEnum option;
    int32_t EngineParams::*field;
    int32_t with;
    int32_t without;
  } cases[] = {
      {AddDirNames, &EngineParams::noDirNames, 0, -1},
      {AddMove, &EngineParams::move, -1, 0},
      {AddFreshen, &EngineParams::freshen, -1, 0},
      {AddUpdate, &EngineParams::update, -1, 0},
      {AddZipTime, &EngineParams::zipTime, -1, 0},
      {AddForceDOS, &EngineParams::forceDos, -1, 0},
      {AddHiddenFiles, &EngineParams::hiddenFiles, -1, 0},
      {AddEncrypt, &EngineParams::encrypt, -1, 0},
      {AddSeparateDirs, &EngineParams::noSeparateDirs, 0, -1},
      {AddVolume, &EngineParams::volume, -1, 0},
  };
  for (const Case& c : cases) {
    zip.AddOptions = c.option;
    // The temporary record lives until the end of the full expression, so reading a field through
    // params() is valid here; keeping the pointer for a later statement would not be.
    EXPECT_EQ(EngineRecord(zip, 160).params()->*c.field, c.with) << int(c.option);
    zip.AddOptions = {};
    EXPECT_EQ(EngineRecord(zip, 160).params()->*c.field, c.without) << int(c.option);
  }

  // These fields are 16 bits wide and need a table of their own, as a pointer to member fixes the
  // type. Recursion is on as 0xFFFF, the two archive flags as 1, and all three are 0 when off, so
  // no "without" column is needed.
  struct ShortCase {
    AddOptsEnum option;
    uint16_t EngineParams::*field;
    uint16_t with;
  } shortCases[] = {
      {AddRecurseDirs, &EngineParams::recurse, 0xFFFF},
      {AddArchiveOnly, &EngineParams::archiveOnly, 1},
      {AddResetArchive, &EngineParams::resetArchive, 1},
  };
  for (const ShortCase& c : shortCases) {
    zip.AddOptions = c.option;
    EXPECT_EQ(EngineRecord(zip, 160).params()->*c.field, c.with) << int(c.option);
    zip.AddOptions = {};
    EXPECT_EQ(EngineRecord(zip, 160).params()->*c.field, 0) << int(c.option);
  }
}

TEST_F(EngineRecordTest, FreshenWithUpdateIsUpdateOnly) {
  // Each option alone sets its own field, as the table above checks; together, update wins and
  // freshen stays 0.
  zip.AddOptions = AddFreshen | AddUpdate;
  EngineRecord record(zip, 160);
  EXPECT_EQ(record.params()->update, -1);
  EXPECT_EQ(record.params()->freshen, 0);
}

TEST_F(EngineRecordTest, TraceUnattendedAndTheOtherSettings) {
  int window = 0;
  // A window is set so that the null expected below can only come from Unattended.
  zip.setMainWindow(&window);
  zip.Trace = true;
  zip.Unattended = true;
  zip.AddCompLevel = 3;
  // Longer than the field takes: of these 100 characters the record keeps the first 80, followed
  // by the terminating zero that the QByteArray comparison below relies on.
  zip.Password = QString(100, QLatin1Char('p'));
  zip.TempDir = QStringLiteral("/tmp/engine");
  zip.ArchiveComment = QStringLiteral("Städte");
  zip.HowToDelete = htdFinal;
  zip.CodePage = cpOEM;
  // An empty set reaches the record as a null pointer, although storeSuffixText itself returns an
  // empty string for it.
  zip.AddStoreSuffixes = {};
  zip.FSpecArgsExcl = {QStringLiteral("*.bak"), QStringLiteral("*.tmp")};
  EngineRecord record(zip, 160);
  const EngineParams& p = *record.params();
  EXPECT_EQ(p.trace, -1);
  EXPECT_EQ(p.verbose, -1);  // trace brings the detail messages
  EXPECT_EQ(p.window, nullptr);
  EXPECT_EQ(p.compLevel, 3);
  EXPECT_EQ(QByteArray(p.password), QByteArray(80, 'p'));
  EXPECT_EQ(p.storeSuffixes, nullptr);
  EXPECT_STREQ(p.tempDir, "/tmp/engine");
  EXPECT_STREQ(p.archiveComment, "Städte");
  EXPECT_EQ(p.allowUndo, 0);
  EXPECT_EQ(p.codePage, 2);
  ASSERT_EQ(p.excludeCount, 2);
  EXPECT_STREQ(p.excludeSpecs[0], "*.bak");
  EXPECT_STREQ(p.excludeSpecs[1], "*.tmp");

  // The link runs one way: Trace turns the detail messages on, but Verbose leaves trace at 0.
  zip.Trace = false;
  zip.Verbose = true;
  EXPECT_EQ(EngineRecord(zip, 160).params()->trace, 0);
  EXPECT_EQ(EngineRecord(zip, 160).params()->verbose, -1);
}

TEST_F(EngineRecordTest, StoreSuffixText) {
  EXPECT_EQ(EngineRecord::storeSuffixText(kDefaultStoreSuffixes),
            ".gif:.png:.z:.zip:.zoo:.arc:.lzh:.arj:.taz:.tgz:.lha:.rar:.ace:.cab:.gz:.gzip:.jar");
  EXPECT_EQ(EngineRecord::storeSuffixText(assEXE), ".exe");
  EXPECT_EQ(EngineRecord::storeSuffixText(assPNG | assEXE), ".png:.exe");
  EXPECT_EQ(EngineRecord::storeSuffixText({}), "");
}

TEST_F(EngineRecordTest, FileSpecificationPrefixesAndPasswords) {
  zip.setRootDir(QStringLiteral("/games/kingpin"));
  zip.Password = QStringLiteral("secret");
  // Both options are on, so a specification without marks shows the general values, and any
  // difference comes from its own marks.
  zip.AddOptions = AddRecurseDirs | AddEncrypt;
  zip.FSpecArgs = {
      QStringLiteral("|/main/maps/a.bsp"), QStringLiteral(">/main/env"), QStringLiteral("a.txt<"),
      QStringLiteral("b.txt<own"),         QStringLiteral("plain.wav"),  QStringLiteral("|c.tga<x"),
  };
  EngineRecord record(zip, 160);
  // A leading "|" turns recursion off for that entry, and "<" splits off a password of its own.
  // "|c.tga<x" thus becomes "c.tga" with recurse 0, encrypt 0xFFFF and password "x". Nothing after
  // "<", as in "a.txt<", gives a null password rather than the general "secret". Encrypt is -1
  // where the general option applies and 0xFFFF (65535 in this 32-bit field) where the entry has
  // its own "<".
  struct Expected {
    const char* spec;
    uint16_t recurse;
    int32_t encrypt;
    const char* password;  // null for none
  } expected[] = {
      {"/main/maps/a.bsp", 0, -1, "secret"}, {"/main/env", 0xFFFF, -1, "secret"},
      {"a.txt", 0xFFFF, 0xFFFF, nullptr},    {"b.txt", 0xFFFF, 0xFFFF, "own"},
      {"plain.wav", 0xFFFF, -1, "secret"},   {"c.tga", 0, 0xFFFF, "x"},
  };
  // Fatal on a mismatch, because the loop below indexes fileSpecs() by the expected count.
  ASSERT_EQ(record.fileSpecs().size(), std::size(expected));
  ASSERT_EQ(record.params()->fileSpecCount, 6);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const EngineFileSpec& spec = record.fileSpecs()[i];
    EXPECT_STREQ(spec.spec, expected[i].spec) << i;
    EXPECT_EQ(spec.recurse, expected[i].recurse) << i;
    EXPECT_EQ(spec.encrypt, expected[i].encrypt) << i;
    if (expected[i].password == nullptr) {
      EXPECT_EQ(spec.password, nullptr) << i;
    } else {
      EXPECT_STREQ(spec.password, expected[i].password) << i;
    }
    // The root was set without a trailing slash; the engine gets it with one.
    EXPECT_STREQ(spec.rootDir, "/games/kingpin/") << i;
    EXPECT_EQ(spec.reserved4, 0);
    EXPECT_EQ(spec.reserved22, 0);
  }
  // Without a root the field is null; without encryption and recursion the flags are off.
  zip.setRootDir(QString());
  zip.AddOptions = {};
  zip.Password.clear();
  zip.FSpecArgs = {QStringLiteral("x.wav")};
  EngineRecord plain(zip, 160);
  EXPECT_EQ(plain.fileSpecs()[0].rootDir, nullptr);
  EXPECT_EQ(plain.fileSpecs()[0].recurse, 0);
  EXPECT_EQ(plain.fileSpecs()[0].encrypt, 0);
  EXPECT_EQ(plain.fileSpecs()[0].password, nullptr);
}

// Version 155 still gets the newer layout, but with the later fields left at 0 or null. Each
// setting here would show in a record for 160, so a zero proves the version check and not a
// default.
TEST_F(EngineRecordTest, EnginesBefore160GetNoneOfTheNewerFields) {
  zip.ArchiveComment = QStringLiteral("note");
  zip.AddOptions = AddArchiveOnly | AddResetArchive;
  zip.FSpecArgsExcl = {QStringLiteral("*.bak")};
  zip.CodePage = cpOEM;
  EngineRecord record(zip, 155);
  const EngineParams& p = *record.params();
  EXPECT_EQ(p.archiveComment, nullptr);
  EXPECT_EQ(p.archiveOnly, 0);
  EXPECT_EQ(p.resetArchive, 0);
  EXPECT_EQ(p.excludeCount, 0);
  EXPECT_EQ(p.excludeSpecs, nullptr);
  // Zero even with the default deletion setting, which gives -1 for engine 160.
  EXPECT_EQ(p.allowUndo, 0);
  EXPECT_EQ(p.codePage, 0);
  EXPECT_EQ(p.seven, 7);
  EXPECT_EQ(p.fileSpecCount, 1);
}

TEST_F(EngineRecordTest, EnginesBefore151GetTheOldRecordWithTheTextsAsTheyStand) {
  // Both marks are used on purpose: the old layout has no fields per file, so "|" and "<pw" must
  // arrive unparsed within the text.
  zip.FSpecArgs = {QStringLiteral("|/main/a.bsp"), QStringLiteral("b.txt<pw")};
  zip.AddOptions = AddDirNames;
  EngineRecord record(zip, 150);
  EXPECT_EQ(record.params(), nullptr);
  const EngineParamsOld& old = *record.oldParams();
  EXPECT_EQ(record.data(), &old);
  // The component's own version, which does not follow the engine version of 150 passed in.
  EXPECT_EQ(old.componentVersion, 160);
  EXPECT_EQ(old.noDirNames, 0);
  EXPECT_EQ(old.fileSpecCount, 2);
  EXPECT_STREQ(old.zipFileName, "/nowhere/pack.zip");
  EXPECT_EQ(old.seven, 7);
  EXPECT_STREQ(old.specs[0], "|/main/a.bsp");
  EXPECT_STREQ(old.specs[1], "b.txt<pw");
  // The slot after the last specification is null.
  EXPECT_EQ(old.specs[2], nullptr);

  // The old record has a fixed number of slots. Exactly that many specifications fit; one more
  // makes the constructor throw instead of dropping a file or writing past the array.
  zip.FSpecArgs = QStringList(EngineParamsOldSpecCapacity, QStringLiteral("x"));
  EXPECT_EQ(EngineRecord(zip, 150).oldParams()->fileSpecCount, EngineParamsOldSpecCapacity);
  zip.FSpecArgs.append(QStringLiteral("one too many"));
  EXPECT_THROW(EngineRecord(zip, 150), std::length_error);
}

}  // namespace
}  // namespace ostrune
