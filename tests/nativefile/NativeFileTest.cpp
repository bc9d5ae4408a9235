// Opening a file for reading, and looking at a name, as the zip engine and the stub do: only a
// regular file is ever opened, a FIFO or a device is refused without waiting, and a link in the
// last component is refused unless it is to be followed.
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <string>
#include <string_view>

#include "TestSupport.h"
#include "nativefile/NativeFile.h"

namespace ostrune {
namespace {

using Open = NativeFile::Open;
using Link = NativeFile::FinalLink;

class NativeFileTest : public test::TempDirTest {
 protected:
  std::string native(const QString& relative) const {
    return QFile::encodeName(path(relative)).toStdString();
  }
};

TEST_F(NativeFileTest, OnlyARegularFileIsOpened) {
  writeFile("file.tga", "picture");
  writeFile("folder/inside.txt", "x");
  makeFifo("fifo.tga");
  ASSERT_TRUE(QFile::link(path("file.tga"), path("link.tga")));
  struct Case {
    std::string path;
    Link link;
    Open expected;
  };
  const Case cases[] = {
      {native("file.tga"), Link::Refuse, Open::Opened},
      {native("missing.tga"), Link::Refuse, Open::Missing},
      {native("folder"), Link::Refuse, Open::NotRegular},
      {native("fifo.tga"), Link::Refuse, Open::NotRegular},  // never waits for a writer
      {"/dev/zero", Link::Follow, Open::NotRegular},
      {native("link.tga"), Link::Refuse, Open::NotRegular},
      {native("link.tga"), Link::Follow, Open::Opened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    NativeFile file;
    EXPECT_EQ(file.open(c.path, c.link), c.expected);
    EXPECT_EQ(file.isOpen(), c.expected == Open::Opened);
    EXPECT_EQ(findRegularFile(c.path, c.link).result, c.expected);
    if (c.expected == Open::Opened) {
      EXPECT_EQ(file.size(), 7u);
      char bytes[16] = {};
      EXPECT_EQ(file.read(bytes, sizeof bytes), 7);
      EXPECT_EQ(std::string(bytes, 7), "picture");
      EXPECT_EQ(file.read(bytes, sizeof bytes), 0);
    } else {
      EXPECT_FALSE(file.errorText().empty());
    }
  }
}

TEST_F(NativeFileTest, ANameThatIsNotUtf8IsOpenedByItsBytes) {
  // An old archive unpacked on Linux leaves Windows-1252 bytes in its names.
  const QByteArray name = makeRawName("caf\xE9.tga", "latin");
  NativeFile file;
  ASSERT_EQ(file.open(name.toStdString()), Open::Opened) << file.errorText();
  EXPECT_EQ(file.size(), 5u);
  const FoundFile found = findRegularFile(name.toStdString());
  EXPECT_EQ(found.result, Open::Opened);
  EXPECT_EQ(found.identity, file.identity());
}

TEST_F(NativeFileTest, AFolderIsListedByItsBytesWithWhatLeadsToAFolder) {
  writeFile("list/file.tga", "x");
  writeFile("list/sub/inside.txt", "x");
  makeFifo("list/fifo.wav");
  ASSERT_TRUE(QFile::link(path("list/sub"), path("list/to-sub")));
  ASSERT_TRUE(QFile::link(path("list/file.tga"), path("list/to-file")));
  ASSERT_TRUE(QFile::link(path("list/missing"), path("list/to-nothing")));
  makeRawName("list/caf\xE9.tga", "latin");
  std::map<std::string, bool> listed;
  EXPECT_TRUE(listFolder(
      native("list"), NativeFile::FinalLink::Follow, [&](std::string_view name, EntryKind kind) {
        EXPECT_TRUE(listed.emplace(name, kind == EntryKind::Directory).second) << name;
      }));
  const std::map<std::string, bool> expected = {
      {"caf\xE9.tga", false}, {"fifo.wav", false},   {"file.tga", false}, {"sub", true},
      {"to-file", false},     {"to-nothing", false}, {"to-sub", true}};
  EXPECT_EQ(listed, expected);
  // What is not a folder that can be opened lists nothing.
  for (const std::string& other : {native("list/file.tga"), native("list/fifo.wav"),
                                   native("list/to-nothing"), native("absent"), std::string()}) {
    SCOPED_TRACE(other);
    listFolder(other, NativeFile::FinalLink::Follow,
               [&](std::string_view name, EntryKind) { ADD_FAILURE() << name; });
  }
}

TEST_F(NativeFileTest, AFoundFileIsOpenedOnlyWhileItsNameLeadsToIt) {
  writeFile("a.tga", "first");
  writeFile("b.tga", "second");
  const FoundFile found = findRegularFile(native("a.tga"));
  ASSERT_EQ(found.result, Open::Opened);
  NativeFile same;
  EXPECT_EQ(same.openFound(native("a.tga"), found.identity), Open::Opened);
  // Someone put another file under the name between the look and the open.
  ASSERT_TRUE(QFile::remove(path("a.tga")) && QFile::rename(path("b.tga"), path("a.tga")));
  NativeFile other;
  EXPECT_EQ(other.openFound(native("a.tga"), found.identity), Open::Failed);
  EXPECT_FALSE(other.isOpen());
}

}  // namespace
}  // namespace ostrune
