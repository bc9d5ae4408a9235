#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "analysis/ProgressDisplay.h"

class QLabel;
class QProgressBar;

namespace ostrune {

// The small progress window of the scan and the table refill. Both run to their end without
// returning to the event loop, so the window repaints itself explicitly as it is moved on.
class TFormUpdate : public QWidget, public ProgressDisplay {
  Q_OBJECT

 public:
  explicit TFormUpdate(QWidget* parent = nullptr);

  void begin(const QString& caption, const QString& firstLine, int maximum) override;
  void step(const QString& secondLine, int position) override;
  void end() override;

  QLabel* Msg1;
  QLabel* Msg2;
  QProgressBar* ProgressBar;

 private:
  void paintNow();

  QElapsedTimer sinceRepaint_;
};

}  // namespace ostrune
