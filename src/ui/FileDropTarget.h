#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QAbstractScrollArea;
class QMimeData;

namespace ostrune {

// Lets a list take files dropped onto it from a file manager: a drag that carries local files
// is accepted as a copy, and a drop hands their paths, in the order they came, to the handler,
// from the event loop once the drop has ended.
// Drags of anything else (text, the list's own entries) are left to the list. It lives as long
// as the list.
class FileDropTarget : public QObject {
  Q_OBJECT

 public:
  FileDropTarget(QAbstractScrollArea* list, std::function<void(const QStringList& files)> dropped);

  // The local files that a drag or drop carries, in their order; empty when it carries none.
  static QStringList localFiles(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QStringList& files)> dropped_;
};

}  // namespace ostrune
