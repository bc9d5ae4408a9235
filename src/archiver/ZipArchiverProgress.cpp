#include "archiver/ZipArchiverProgress.h"

#include <algorithm>
#include <cmath>

#include "archiver/PackingProgressView.h"

namespace ostrune {
namespace {

constexpr qint64 kBarSteps = 10000;

}  // namespace

int ZipArchiverProgress::barPosition(qint64 done, qint64 size) {
  qint64 product = 0;
  double quotient = 0;
  // The product is exact in 64 bits for any real batch; beyond, floating point is near enough.
  if (qMulOverflow(done, kBarSteps, &product)) {
    quotient = double(done) * double(kBarSteps) / double(size);
  } else {
    quotient = double(product) / double(size);
  }
  // std::nearbyint rounds halves to the even neighbour in the default rounding mode. The
  // position is clamped while it is still floating point, so no size can overflow the int.
  const double position = std::nearbyint(quotient) + PackingProgressView::kBarMinimum;
  return int(std::clamp(position, double(PackingProgressView::kBarMinimum),
                        double(PackingProgressView::kBarMaximum)));
}

void ZipArchiverProgress::operator()(ProgressType type, const QString& fileName, qint64 size) {
  if (view_ == nullptr) {
    return;
  }
  switch (type) {
    case ptFileStart:
      view_->setFileBeingZipped(fileName);
      view_->setCurrentPosition(PackingProgressView::kBarMinimum);
      CurrentFileSize = size;
      CurrentFileDone = 0;
      break;
    case ptBytesDone:
      CurrentFileDone += size;
      TotalDone += size;
      view_->setCurrentPosition(CurrentFileSize == 0
                                    ? PackingProgressView::kBarMaximum
                                    : barPosition(CurrentFileDone, CurrentFileSize));
      if (TotalSize != 0) {
        view_->setTotalPosition(barPosition(TotalDone, TotalSize));
      }
      break;
    case ptBatchEnd:
      view_->setFileBeingZipped(QString());
      view_->setCurrentPosition(PackingProgressView::kBarMinimum);
      view_->setStatusPanel(0, QString());
      view_->setStatusPanel(1, QString());
      view_->setTotalPosition(PackingProgressView::kBarMinimum);
      break;
    case ptTotalFiles:
      view_->setStatusPanel(1, QString::number(size) + QStringLiteral(" files"));
      break;
    case ptTotalBytes:
      view_->setStatusPanel(
          0, QStringLiteral("Total size: ") + QString::number(size / 1024) + QStringLiteral(" Kb"));
      view_->setTotalPosition(PackingProgressView::kBarMinimum);
      TotalSize = size;
      TotalDone = 0;
      break;
  }
}

}  // namespace ostrune
