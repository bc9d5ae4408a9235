#include <gtest/gtest.h>

#include "TestSupport.h"
#include "lists/IncludeDir.h"

namespace ostrune {
namespace {

TEST(IncludeDirFor, TakesOffTheLeadingInstallDirectoryOnce) {
  struct Case {
    const char* folder;
    const char* installDir;
    std::optional<QString> includeDir;
  } cases[] = {
      {"/games/kp", "/games/kp", ""},
      {"/games/kp/main/pics", "/games/kp", "/main/pics"},
      // The install path recurs below it: only the leading one goes.
      {"/kp/main/kpics", "/kp", "/main/kpics"},
      {"/games/kp/main/games/kp", "/games/kp", "/main/games/kp"},
      // A sibling that begins with the install directory's name counts as inside.
      {"/games/kp2", "/games/kp", "2"},
      {"/games/kp2/main", "/games/kp", "2/main"},
      // An install directory at the root gives names without a leading "/".
      {"/main", "/", "main"},
      {"/main/pics", "/", "main/pics"},
      {"/", "/", ""},
      // Outside: another folder, the install path in other letter case, in the middle, or none.
      {"/games", "/games/kp", std::nullopt},
      {"/other/kp", "/games/kp", std::nullopt},
      {"/games/KP/main", "/games/kp", std::nullopt},
      {"/x/games/kp", "/games/kp", std::nullopt},
      {"/games/kp", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(includeDirFor(c.folder, c.installDir), c.includeDir)
        << c.folder << " in " << c.installDir;
  }
}

TEST(IncludeFileEntry, JoinsWithASlash) {
  EXPECT_EQ(includeFileEntry("/main/pics", "Logo.pcx"), "/main/pics/Logo.pcx");
  EXPECT_EQ(includeFileEntry("", "readme.txt"), "/readme.txt");
  EXPECT_EQ(includeFileEntry("2", "readme.txt"), "2/readme.txt");
}

}  // namespace
}  // namespace ostrune
