#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/Dialogs.h"

namespace ostrune {

// The window implementation of the dialog seam: Qt message boxes and the file dialogs. Each file
// dialog is made for one use and gone when it closes, so that nothing of it (a name list popped
// up under the name box) stays on screen; the save dialogs share the last name chosen in one,
// which a save that keeps the name box shows again.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr);
  ~QtDialogs() override;

  // The window that owns the boxes and dialogs (the main window, once it exists).
  void setParent(QWidget* parent);

  // A message of more than kLongMessageLines lines after its first shows them in a list that
  // scrolls, below the first.
  void message(MessageIcon icon, const QString& caption, const QString& text) override;
  static constexpr int kLongMessageLines = 12;
  std::optional<QString> openFileName(const FileDialogOptions& options) override;
  std::optional<QString> saveFileName(const FileDialogOptions& options) override;
  bool question(const QString& text) override;

 private:
  QWidget* owner() const;
  std::optional<QString> run(bool save, const FileDialogOptions& options);

  QPointer<QWidget> parent_;
  QString lastOpenName_;
  QString lastSaveName_;
};

// Turns a filter of "Label|pattern;pattern|..." pairs into Qt's name filters.
QStringList qtNameFilters(const QString& filter);

}  // namespace ostrune
