#pragma once

#include <QString>
#include <QtGlobal>

#include "archiver/ZipArchiverTypes.h"

namespace ostrune {

class PackingProgressView;

// The archive component's progress handler: keeps the counters of the file being packed and of
// the batch and moves the progress view's bars and texts from each report. The counters live as
// long as the handler and are reset only by the reports themselves.
class ZipArchiverProgress {
 public:
  // The view that the reports go to while a packing runs; null when there is none, and then a
  // report changes nothing.
  void setView(PackingProgressView* view) { view_ = view; }
  PackingProgressView* view() const { return view_; }

  // One report of the component (its OnProgress event), with the true size of a file or of
  // the batch, also beyond the 32 bits of the engine's reports.
  void operator()(ProgressType type, const QString& fileName, qint64 fileSize);

  // The bar position for done of size: done × 10000 / size rounded to the nearest integer
  // (halves to the even one), plus 1, kept inside the bar's range.
  static int barPosition(qint64 done, qint64 size);

  qint64 CurrentFileSize = 0;  // size of the file being packed
  qint64 CurrentFileDone = 0;  // bytes of it done so far
  qint64 TotalSize = 0;        // bytes of the batch
  qint64 TotalDone = 0;        // bytes of the batch done so far

 private:
  PackingProgressView* view_ = nullptr;
};

}  // namespace ostrune
