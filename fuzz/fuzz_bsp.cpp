// Fuzzes the compiled map reader on whole files held in memory: header, lump directory, texture
// records and entity text.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "analysis/ReadBspFile.h"
#include "app/SharedState.h"
#include "platform/Dialogs.h"

namespace {

// Messages are the reader's normal answer to a bad file; they are dropped here.
class DiscardingDialogs : public ostrune::Dialogs {
 public:
  void message(ostrune::MessageIcon, const QString&, const QString&) override {}
  std::optional<QString> openFileName(const ostrune::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<QString> saveFileName(const ostrune::FileDialogOptions&) override {
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ostrune::SharedState state;
  static DiscardingDialogs dialogs;
  ostrune::ReadBspBytes(QByteArrayView(data, qsizetype(size)), state, dialogs);
  return 0;
}
