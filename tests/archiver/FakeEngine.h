#pragma once

#include <gtest/gtest.h>

#include <QLibrary>
#include <QString>

#include "FakeZipEngine.h"

namespace ostrune::test {

// The folder of a fake engine variant ("full", "no-exec", "no-version", "no-extras").
inline QString fakeEngineDirectory(const QString& variant = QStringLiteral("full")) {
  return QStringLiteral(OSTRUNE_FAKE_ENGINES "/") + variant;
}

// Keeps a fake engine (the whole one by default) loaded for the length of a test, with a fresh
// control block, so that what the component hands it can be read after the component has
// released it.
class FakeEngine {
 public:
  explicit FakeEngine(const QString& variant = QStringLiteral("full"))
      : library_(fakeEngineDirectory(variant) + QStringLiteral("/libzipengine.so")) {
    // The component unloads the library after each add; it stays mapped all the same, so that
    // the control block lives on (each test runs in a process of its own).
    library_.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library_.load()) {
      ADD_FAILURE() << library_.errorString().toStdString();
      return;
    }
    using ControlFn = FakeEngineControl* (*)();
    auto controlFn = reinterpret_cast<ControlFn>(library_.resolve("FakeZipEngineControl"));
    if (controlFn == nullptr) {
      ADD_FAILURE() << "the fake engine has no control block";
      return;
    }
    control_ = controlFn();
    control_->reset();
  }
  ~FakeEngine() {
    if (control_ != nullptr) {
      control_->reset();
    }
    library_.unload();
  }
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  FakeEngineControl& control() { return *control_; }
  FakeEngineControl* operator->() { return control_; }
  // The one add seen so far, or a failure.
  const FakeAdd& onlyAdd() {
    EXPECT_EQ(control_->adds.size(), 1u);
    static const FakeAdd none;
    return control_->adds.empty() ? none : control_->adds.back();
  }

 private:
  QLibrary library_;
  FakeEngineControl* control_ = nullptr;
};

}  // namespace ostrune::test
