#pragma once

#include <QLockFile>
#include <QString>
#include <future>
#include <memory>

namespace ostrune {

// The marker that only one instance of the program runs per user: a lock file in the user's
// runtime directory. Testing for another instance and taking the marker are one atomic step,
// and a marker left by a process that has died is taken over.
class SingleInstance {
 public:
  static constexpr const char* kMarkerName = "OSTRN_RUNNING";

  explicit SingleInstance(const QString& name = QString::fromLatin1(kMarkerName));
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the marker; false when another running instance holds it.
  bool tryAcquire();
  // A marker of the default name, tried on a thread of its own (held() then says whether it was
  // taken), so that the caller goes on meanwhile: taking it writes the lock file and waits until
  // the file has reached the disk. The lock file records the application's name, which must be
  // set before.
  static std::future<std::unique_ptr<SingleInstance>> tryAcquireAside();
  bool held() const { return held_; }
  // Where the marker lives.
  const QString& markerPath() const { return path_; }
  // Where the marker of that name lives: the user's runtime directory (else a folder of the
  // user's cache, never the temporary folder that every user may write to).
  static QString markerPathFor(const QString& name = QString::fromLatin1(kMarkerName));

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

}  // namespace ostrune
