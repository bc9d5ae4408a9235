#pragma once

#include <QString>

namespace ostrune {

// What the packing progress handler fills: the "Packing into ZIP" window in the program, a
// progress line on a terminal in the command-line tool.
class PackingProgressView {
 public:
  // The bars' range: position 1 is empty, 10001 is full.
  static constexpr int kBarMinimum = 1;
  static constexpr int kBarMaximum = 10001;

  virtual ~PackingProgressView() = default;

  // Shows the view (not modal).
  virtual void display() = 0;
  // The name of the file being packed.
  virtual void setFileBeingZipped(const QString& name) = 0;
  // The bar of the current file, and the bar of the whole batch.
  virtual void setCurrentPosition(int position) = 0;
  virtual void setTotalPosition(int position) = 0;
  // The status panels: 0 the batch's size, 1 its number of files.
  virtual void setStatusPanel(int panel, const QString& text) = 0;
};

}  // namespace ostrune
