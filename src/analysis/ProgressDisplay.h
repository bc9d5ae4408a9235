#pragma once

#include <QString>

namespace ostrune {

// The small progress window of the scan and the table refill: a caption, a fixed first line,
// a second line per item and a bar from 0 to a maximum. The window shows it; the command-line
// tool shows nothing.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;

  // Sets caption, first line and the bar's maximum, and shows the window (not modal).
  virtual void begin(const QString& caption, const QString& firstLine, int maximum) = 0;
  // Sets the second line and the bar's position; the window is repainted while the caller keeps
  // the event loop waiting.
  virtual void step(const QString& secondLine, int position) = 0;
  // Closes and hides the window.
  virtual void end() = 0;
};

// A progress display that shows nothing.
class SilentProgress : public ProgressDisplay {
 public:
  void begin(const QString&, const QString&, int) override {}
  void step(const QString&, int) override {}
  void end() override {}
};

}  // namespace ostrune
