#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "process/LocalSocket.h"

namespace ostrune {

// How a start of the program that finds another instance running hands that instance the files
// it was given (a file manager opening a list with the program): a local socket beside the
// single-instance marker, in the user's runtime folder, open to the user alone (on Qt Core: Qt
// Network is not loaded with the program for it). The marker stays
// the one test-and-take: only the instance that holds it listens, so a socket found there when
// the marker is taken is one a dead instance left, and goes before the new holder listens.
//
// What crosses is a short frame: the tag "OSTRUNE-OPEN 1\n", the length of what follows (4 bytes,
// little-endian, at most kMaxFrame), and the files' absolute paths in UTF-8, each ended by a NUL.
// The receiver answers "OK\n" once it has them, before it opens them.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxFrame = 1 << 20;

  explicit InstanceChannel(const QString& markerPath, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // Starts listening. False when the socket cannot be made (errorString() says why): later starts
  // then cannot hand their files over, and say so.
  bool listen();
  QString errorString() const { return server_.errorString(); }

  // The socket beside the marker at markerPath.
  static QString socketPath(const QString& markerPath);

  // Hands files (absolute paths) to the instance listening beside markerPath, waiting at most
  // timeoutMs for it to answer; an instance that has just taken the marker and does not listen yet
  // is given that time. Returns an empty text when it took them, else why not.
  static QString handOver(const QString& markerPath, const QStringList& files,
                          int timeoutMs = 10000);

 signals:
  // Files a later start handed over, as it gave them.
  void filesReceived(const QStringList& files);

 private:
  QString path_;
  LocalSocketServer server_;
};

}  // namespace ostrune
