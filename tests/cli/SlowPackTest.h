#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "TestSupport.h"

namespace ostrune::test {

// A test that runs "ostrune-cli pack" on a package of some hundred megabytes, many times over.
// It takes a while, so it runs only when OSTRUNE_SLOW_TESTS is set (scripts/test sets it). Its
// folder holds the application folder app, whose settings name the install directory game, with
// empty stock lists, and the output folder out; the package is what app/package.kil names.
class SlowPackTest : public TempDirTest {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("OSTRUNE_SLOW_TESTS")) {
      GTEST_SKIP() << "a slow test: set OSTRUNE_SLOW_TESTS to run it";
    }
    TempDirTest::SetUp();
    writeSettings("app/ostrn.ini", "game");
    for (const char* list : {"app/skys.txt", "app/sounds.txt", "app/textures.txt"}) {
      writeFile(list, "");
    }
    QDir().mkpath(path("out"));
  }

  // The pack of the package into out/pack.zip, quiet.
  static QStringList arguments() {
    return {"pack",    "--appdir", "app",         "--include-list", "app/package.kil",
            "--quiet", "--out",    "out/pack.zip"};
  }
};

}  // namespace ostrune::test
