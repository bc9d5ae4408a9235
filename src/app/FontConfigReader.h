#pragma once

#include <thread>

namespace ostrune {

// Reads the system's font configuration (fontconfig's files and its caches of the installed
// fonts) on a thread of its own. Qt reads it when the first text is measured, which comes after
// the connection to the window system, while the start mostly waits for the window system's
// replies; read beside that wait, it no longer delays the window's first paint.
// Where Qt finds fonts without fontconfig, it does nothing.
class FontConfigReader {
 public:
  FontConfigReader();
  ~FontConfigReader();
  FontConfigReader(const FontConfigReader&) = delete;
  FontConfigReader& operator=(const FontConfigReader&) = delete;

  // Waits until the configuration has been read. Called before the first text is measured:
  // Qt reading it at the same time would do the whole work a second time.
  void wait();

 private:
  std::thread reader_;
};

}  // namespace ostrune
