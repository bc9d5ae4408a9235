#pragma once

#include <QDialog>

#include "archiver/PackingProgressView.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace ostrune {

// The "Packing into ZIP" window: the file being packed, a bar for that file and one for the
// batch, and the batch's size and number of files in the status bar. It has no behaviour of
// its own; the packing progress handler fills it while Make Zip runs.
class TProgressForm : public QDialog, public PackingProgressView {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* owner);

  void display() override;
  void setFileBeingZipped(const QString& name) override;
  void setCurrentPosition(int position) override;
  void setTotalPosition(int position) override;
  void setStatusPanel(int panel, const QString& text) override;

  QLabel* Label1;
  QLabel* FileBeingZipped;
  QLabel* Label2;
  QLabel* Label3;
  QProgressBar* ProgressBar1;
  QProgressBar* ProgressBar2;
  QStatusBar* StatusBar1;
  QLabel* StatusPanels[2];

 protected:
  // The window closes only when the packing is over, never by the user's key or click.
  void reject() override {}
};

}  // namespace ostrune
