#pragma once

#include <QByteArray>
#include <QIODevice>

namespace ostrune::test {

// A read-only, random-access device over bytes whose reads fail once they reach byte failAt: a
// read that starts before it returns the bytes up to it, any read from there on fails. Stands for
// a disk or network file that breaks while it is read.
class FailingDevice : public QIODevice {
 public:
  FailingDevice(QByteArray bytes, qint64 failAt);

  bool isSequential() const override { return false; }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  QByteArray bytes_;
  qint64 failAt_;
};

}  // namespace ostrune::test
