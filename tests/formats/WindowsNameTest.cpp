/*
 * Pins down which names Windows would refuse, by running path strings through the checks and
 * comparing the one fault each returns. The table goes through windowsNameFault, which judges a
 * path part by part. A shorter test calls windowsPartFault directly on a string taken as one part.
 * The remaining tests check that the answer holds under another character locale and fix the exact
 * wording for each fault. The locale is the one piece of state shared across the process, so the
 * test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "formats/WindowsName.h"

namespace ostrune::formats {
namespace {

using Fault = WindowsNameFault;

struct Case {
  // A std::string carries its own length, which the case with an embedded NUL needs: as a plain C
  // string "nul\0byte" would end at "nul" and test a device name instead.
  std::string name;
  Fault fault;
};

void expectFaults(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    // EXPECT lets the loop go on after a mismatch, and the name is printed because all cases fail
    // at this same line.
    EXPECT_EQ(windowsNameFault(c->name), c->fault) << c->name;
  }
}

TEST(WindowsNameTest, EveryPartOfAPathIsHeldToTheRule) {
  const Case cases[] = {
      {"main/maps/city1.bsp", Fault::None},
      {"main\\textures\\caf\u00e9 (2).tga", Fault::None},
      {"main/console.txt", Fault::None},
      {"main/COM10", Fault::None},
      {"main/CONIN", Fault::None},
      {"main/COM\u2074", Fault::None},
      {"main/$CONOUT$", Fault::None},
      {"main/..hidden/.a", Fault::None},
      {"main/\u2028line", Fault::None},
      {"/main//maps/./a.bsp", Fault::None},  // empty names and "." name no file
      {"main/../x.bsp", Fault::None},        // nor does "..": where it leads is not this rule's
      {"", Fault::None},
      // Streams, the characters Windows keeps for itself, and control characters.
      {"main/readme.txt:stream", Fault::ForbiddenCharacter},
      {"main/C:/x", Fault::ForbiddenCharacter},
      {"a<b", Fault::ForbiddenCharacter},
      {"a>b", Fault::ForbiddenCharacter},
      {"quote\".txt", Fault::ForbiddenCharacter},
      {"pipe|.txt", Fault::ForbiddenCharacter},
      {"what?.txt", Fault::ForbiddenCharacter},
      {"star*.txt", Fault::ForbiddenCharacter},
      {std::string("nul\0byte", 8), Fault::ForbiddenCharacter},
      {"main/tab\there", Fault::ForbiddenCharacter},
      {"main/\x01x.wav", Fault::ForbiddenCharacter},
      {"main/\x1f", Fault::ForbiddenCharacter},
      // Names that end in a dot or a blank, in any part.
      {"main/textures/trail.tga.", Fault::TrailingDotOrBlank},
      {"main/pics/x ", Fault::TrailingDotOrBlank},
      {"main/dir./x.tga", Fault::TrailingDotOrBlank},
      {"main/.../x", Fault::TrailingDotOrBlank},
      {"con ", Fault::TrailingDotOrBlank},
      // Devices, with any extension, blanks before it, in any letter case.
      {"NUL", Fault::DeviceName},
      {"main/textures/t/con.tga", Fault::DeviceName},
      {"main/Con.TGA/x.tga", Fault::DeviceName},
      {"aux.tar.gz", Fault::DeviceName},
      {"prn .txt", Fault::DeviceName},
      {"nul  .wav", Fault::DeviceName},
      {"Com1", Fault::DeviceName},
      {"lpt9.log", Fault::DeviceName},
      {"COM0", Fault::DeviceName},
      {"main/LPT0.txt", Fault::DeviceName},
      {"COM\u00b9", Fault::DeviceName},
      {"lpt\u00b2.wav", Fault::DeviceName},
      {"com\u00b3.txt", Fault::DeviceName},
      {"CONIN$", Fault::DeviceName},
      {"conin$.log", Fault::DeviceName},
      {"conout$.log", Fault::DeviceName},
      {"CONOUT$        .log", Fault::DeviceName},
      // Bidirectional controls.
      {"main/textures/t/bidi\u202egpj.tga", Fault::BidirectionalControl},
      {"main/\u202ax/a.bsp", Fault::BidirectionalControl},
      {"\u202b", Fault::BidirectionalControl},
      {"a\u202c", Fault::BidirectionalControl},
      {"a\u202db", Fault::BidirectionalControl},
      {"a\u2066b", Fault::BidirectionalControl},
      {"a\u2067b", Fault::BidirectionalControl},
      {"a\u2068b", Fault::BidirectionalControl},
      {"readme\u2069.txt", Fault::BidirectionalControl},
      // The first fault in the order of the rule.
      {"con.txt.", Fault::TrailingDotOrBlank},
      {"con:x", Fault::ForbiddenCharacter},
      {"con\u202e.txt", Fault::BidirectionalControl},
  };
  expectFaults(std::begin(cases), std::end(cases));
}

TEST(WindowsNameTest, OnePartIsHeldToTheRuleAsItStands) {
  EXPECT_EQ(windowsPartFault("..."), Fault::TrailingDotOrBlank);
  // A slash is not reported as forbidden here, so a caller that passes an unsplit path gets no
  // check of its separate parts.
  EXPECT_EQ(windowsPartFault("a/b"), Fault::None);  // the caller has taken the path apart
  EXPECT_EQ(windowsPartFault("con"), Fault::DeviceName);
  EXPECT_EQ(windowsPartFault("x.tga"), Fault::None);
}

// The device names hold "i": a locale whose capital of "i" is not "I" changes nothing.
TEST(WindowsNameTest, TheLocaleDoesNotChangeTheRule) {
  // A null locale only queries the current one. The result is copied because a later setlocale
  // call may overwrite the returned buffer.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (std::setlocale(LC_CTYPE, "tr_TR.UTF-8") == nullptr) {
    GTEST_SKIP() << "no tr_TR.UTF-8 locale (scripts/install-deps makes it)";
  }
  // The two spellings cover folding in both directions, from "i" and from "I". An ASSERT would
  // return on failure before the locale is restored.
  EXPECT_EQ(windowsNameFault("conin$"), Fault::DeviceName);
  EXPECT_EQ(windowsNameFault("CONIN$.txt"), Fault::DeviceName);
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST(WindowsNameTest, EachFaultIsSaidInWords) {
  EXPECT_EQ(windowsNameFaultText(Fault::None), "");
  EXPECT_EQ(windowsNameFaultText(Fault::ForbiddenCharacter),
            "it holds a character that Windows does not allow in file names");
  EXPECT_EQ(windowsNameFaultText(Fault::TrailingDotOrBlank),
            "a part of it ends in a dot or a space, which Windows does not allow");
  EXPECT_EQ(windowsNameFaultText(Fault::DeviceName), "it is the name of a Windows device");
  EXPECT_EQ(windowsNameFaultText(Fault::BidirectionalControl),
            "it holds a character that reorders the text shown, which can disguise its "
            "extension");
}

}  // namespace
}  // namespace ostrune::formats
