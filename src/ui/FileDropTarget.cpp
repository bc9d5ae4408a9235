#include "ui/FileDropTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ostrune {

FileDropTarget::FileDropTarget(QAbstractScrollArea* list,
                               std::function<void(const QStringList& files)> dropped)
    : QObject(list), dropped_(std::move(dropped)) {
  // A scrolling list takes its drops in its viewport.
  list->viewport()->setAcceptDrops(true);
  list->setAcceptDrops(true);
  list->viewport()->installEventFilter(this);
}

QStringList FileDropTarget::localFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) {
    return files;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      files.append(url.toLocalFile());
    }
  }
  return files;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (localFiles(drag->mimeData()).isEmpty()) {
        break;
      }
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList files = localFiles(drop->mimeData());
      if (files.isEmpty()) {
        break;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // After the drop has ended: the handler may show a message box, whose own event loop must
      // not run inside the file manager's drag.
      QMetaObject::invokeMethod(
          this, [this, files] { dropped_(files); }, Qt::QueuedConnection);
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ostrune
