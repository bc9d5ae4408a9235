#include "lists/TFilterComboBox.h"

#include <QStringList>

#include "lists/TFileListBox.h"

namespace ostrune {

TFilterComboBox::TFilterComboBox(const QString& filter, QWidget* parent) : QComboBox(parent) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    addItem(parts.at(i), parts.at(i + 1));
  }
  setCurrentIndex(0);
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (fileList_ != nullptr) {
      fileList_->setMask(mask());
    }
  });
}

QString TFilterComboBox::mask() const {
  return currentData().toString();
}

void TFilterComboBox::setFileList(TFileListBox* fileList) {
  fileList_ = fileList;
  if (fileList_ != nullptr) {
    fileList_->setMask(mask());
  }
}

}  // namespace ostrune
