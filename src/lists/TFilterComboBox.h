#pragma once

#include <QComboBox>
#include <QString>

namespace ostrune {

class TFileListBox;

// A classic filter box: a drop-down list of file kinds, each a label and a mask, that sets the
// mask of the file list it drives to the chosen kind's.
class TFilterComboBox : public QComboBox {
  Q_OBJECT

 public:
  // filter: "Label|mask" pairs joined by "|", as "Text files (*.txt)|*.txt|All files|*.*"; the
  // first entry is chosen.
  explicit TFilterComboBox(const QString& filter, QWidget* parent = nullptr);

  // The mask of the chosen entry.
  QString mask() const;

  // The file list that follows the chosen entry; its mask is set at once.
  void setFileList(TFileListBox* fileList);

 private:
  TFileListBox* fileList_ = nullptr;
};

}  // namespace ostrune
