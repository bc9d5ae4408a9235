#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <functional>

#include "ModalWidgets.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"

// Driving the list controls and the list dialogs as the user does.
namespace ostrune::test {

inline void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton);
}

// Clicks a check box on its square.
inline void tick(QCheckBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
}

// Clicks a row of a list, with Ctrl to add it to the selection.
inline void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  const QRect place = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, place.center());
}

// The row of the entry that reads text, or -1.
inline int rowOf(const QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? -1 : list->row(found.first());
}

inline QStringList entriesOf(const QListWidget& list) {
  QStringList all;
  for (int i = 0; i < list.count(); ++i) {
    all.append(list.item(i)->text());
  }
  return all;
}

// Drags data onto a list, as a file manager does, and drops it there if the list accepts the
// drag; returns whether it did. What the drop starts runs before this returns.
inline bool dragAndDrop(QListWidget* list, const QMimeData& data) {
  const QPoint at = list->viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

// The same with files, as file URLs.
inline bool dropFiles(QListWidget* list, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) {
    urls.append(QUrl::fromLocalFile(file));
  }
  data.setUrls(urls);
  return dragAndDrop(list, data);
}

// What the general error box shows for a failure whose text, period added, is text.
inline RecordingDialogs::Shown generalError(const QString& text) {
  return {MessageIcon::Error, QStringLiteral("Ostrune v1.5"), text};
}

// Clicks trigger, which opens a modal Dialog, and does in it what inDialog does (which should
// close it; a dialog left open is cancelled, so that the test goes on).
template <typename Dialog>
void clickIntoDialog(QWidget* trigger, const std::function<void(Dialog&)>& inDialog) {
  onNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    inDialog(*dialog);
    if (dialog->isVisible()) {
      dialog->reject();
    }
  });
  click(trigger);
}

}  // namespace ostrune::test
