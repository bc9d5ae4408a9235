#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "ChildProcess.h"

namespace ostrune::bench {

// An X server of our own (Xvfb, black root, no cursor) whose screen lies in a file that this
// process maps, so that a window's first pixels are seen the moment the server draws them,
// without a request to the server that would stand in the programs' way.
class VirtualScreen {
 public:
  VirtualScreen();
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // The DISPLAY value of the server, such as ":7".
  const std::string& display() const { return display_; }
  // Whether any pixel is other than black.
  bool painted() const;

 private:
  pid_t server_ = -1;
  std::string folder_;
  std::string display_;
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  const std::uint32_t* pixels_ = nullptr;
  std::size_t pixelCount_ = 0;
};

// One start of a window program, timed from its start until the first pixel that is not black.
struct FirstPaint {
  double seconds = 0;
  double peakMb = 0;     // its peak memory when it was ended, right after that pixel
  int libraries = 0;     // the shared libraries it had loaded by then
  std::string loadedOf;  // which of Qt's network, multimedia and image-format libraries
};

// Starts program on the screen, waits for its first pixel, notes what it had loaded, ends it,
// and waits until the screen is black again. Stops the benchmark when no pixel comes in 30 s.
FirstPaint timeFirstPaint(const VirtualScreen& screen, ChildCommand program);

}  // namespace ostrune::bench
