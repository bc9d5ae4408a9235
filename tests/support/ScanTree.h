#pragma once

#include <QStringList>

#include "BspBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"

namespace ostrune::test {

// The tree that the built "ostrune-cli scan" (OSTRUNE_CLI_PATH) is run on, by its own tests and
// by the test that holds its answer against the main window's.
class ScanTreeTest : public TempDirTest {
 protected:
  // An application folder with settings and stock lists, a game folder and a map folder with
  // a compiled map, a map source and a map that cannot be read.
  void SetUp() override {
    TempDirTest::SetUp();
    writeSettings("app/ostrn.ini", "game", "/out");
    writeFile("app/skys.txt", "cp\r\n");
    writeFile("app/sounds.txt", "world/city.wav\r\n");
    writeFile("app/textures.txt", "bricks/stock.tga\r\n");
    writeFile("game/main/maps/City1.bsp",
              BspBuilder()
                  .entities("{\n\"classname\" \"worldspawn\"\n\"sky\" \"Night\"\n}\n"
                            "{\n\"noise\" \"world/Drip\"\n}\n{\n\"noise\" \"world/city\"\n}\n")
                  .texture("Walls/Brick1")
                  .texture("bricks/stock")
                  .build());
    writeFile("game/main/maps/city1.map",
              "{\n\"sky\" \"cp\"\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) walls/brick1 0 0 0 1 1\n"
              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) test/num_0 0 0 0 1 1\n}\n");
    writeFile("game/main/env/Nightbk.tga", "x");
    writeFile("game/main/textures/walls/brick1.tga", "x");
    writeFile("lists/maps.kml", "city1.map\r\nCity1.bsp\r\n");
    writeFile("lists/extra.kil", "/main/maps/Readme_<map>.txt\r\n\\main\\pics\\logo.pcx\r\n");
  }

  // Waits as long as it takes, or where the tool might hang at most waitMs milliseconds.
  ToolResult run(const QStringList& arguments, int waitMs = -1) {
    // The same locale as this test process, for the same order.
    return runTool(QStringLiteral(OSTRUNE_CLI_PATH), arguments, dir(),
                   QStringLiteral("en_US.UTF-8"), waitMs);
  }
};

}  // namespace ostrune::test
