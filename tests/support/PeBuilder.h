#pragma once

#include <QByteArray>
#include <vector>

namespace ostrune::test {

// Builds a small Windows program image: DOS header, "PE" signature, file header, optional
// header (PE32 or PE32+) with its 16 data directories, section table, then the sections' raw
// data, each padded to the 512-byte file alignment, and optionally a certificate table after
// them. Nothing in it runs; it has the layout that readers of program images walk.
class PeBuilder {
 public:
  static constexpr int FileAlignment = 0x200;
  static constexpr int SectionAlignment = 0x1000;

  explicit PeBuilder(bool pe32Plus = false) : pe32Plus_(pe32Plus) {}

  // A section; its virtual address is the next multiple of 0x1000 after the previous one.
  PeBuilder& section(const QByteArray& name, const QByteArray& data);
  // A certificate table, written after the sections and named by the data directory.
  PeBuilder& certificate(const QByteArray& data);
  QByteArray build() const;

  // Where the signature "PE" lies in a built image.
  static constexpr int SignatureOffset = 0x80;

 private:
  bool pe32Plus_;
  std::vector<std::pair<QByteArray, QByteArray>> sections_;
  QByteArray certificate_;
};

}  // namespace ostrune::test
