#include "PeBuilder.h"

#include "ZipBuilder.h"

namespace ostrune::test {

namespace {

int aligned(int value, int alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

PeBuilder& PeBuilder::section(const QByteArray& name, const QByteArray& data) {
  sections_.emplace_back(name, data);
  return *this;
}

PeBuilder& PeBuilder::certificate(const QByteArray& data) {
  certificate_ = data;
  return *this;
}

QByteArray PeBuilder::build() const {
  const int optionalSize = pe32Plus_ ? 240 : 224;
  const int tableOffset = SignatureOffset + 4 + 20 + optionalSize;
  const int headersSize =
      aligned(tableOffset + static_cast<int>(sections_.size()) * 40, FileAlignment);
  QByteArray image(headersSize, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  ZipBuilder::setLe32(image, 0x3C, SignatureOffset);
  image.replace(SignatureOffset, 4, QByteArray("PE\0\0", 4));
  const int file = SignatureOffset + 4;
  ZipBuilder::setLe16(image, file, pe32Plus_ ? 0x8664 : 0x14C);
  ZipBuilder::setLe16(image, file + 2, static_cast<std::uint16_t>(sections_.size()));
  ZipBuilder::setLe16(image, file + 16, static_cast<std::uint16_t>(optionalSize));
  ZipBuilder::setLe16(image, file + 18, 0x0102);  // executable, 32-bit machine
  const int optional = file + 20;
  ZipBuilder::setLe16(image, optional, pe32Plus_ ? 0x20B : 0x10B);
  ZipBuilder::setLe32(image, optional + 32, SectionAlignment);
  ZipBuilder::setLe32(image, optional + 36, FileAlignment);
  ZipBuilder::setLe32(image, optional + 60, static_cast<std::uint32_t>(headersSize));
  ZipBuilder::setLe16(image, optional + 68, 2);  // Windows GUI
  ZipBuilder::setLe32(image, optional + (pe32Plus_ ? 108 : 92), 16);

  std::uint32_t virtualAddress = SectionAlignment;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const auto& [name, data] = sections_[i];
    const int header = tableOffset + static_cast<int>(i) * 40;
    image.replace(header, qMin<qsizetype>(name.size(), 8), name.left(8));
    const int rawSize = aligned(static_cast<int>(data.size()), FileAlignment);
    ZipBuilder::setLe32(image, header + 8, static_cast<std::uint32_t>(data.size()));
    ZipBuilder::setLe32(image, header + 12, virtualAddress);
    ZipBuilder::setLe32(image, header + 16, static_cast<std::uint32_t>(rawSize));
    ZipBuilder::setLe32(image, header + 20, static_cast<std::uint32_t>(image.size()));
    image.append(data);
    image.append(rawSize - data.size(), '\0');
    virtualAddress += static_cast<std::uint32_t>(aligned(rawSize, SectionAlignment));
  }
  if (!certificate_.isEmpty()) {
    const int directory = optional + (pe32Plus_ ? 112 : 96) + 8 * 4;
    ZipBuilder::setLe32(image, directory, static_cast<std::uint32_t>(image.size()));
    ZipBuilder::setLe32(image, directory + 4, static_cast<std::uint32_t>(certificate_.size()));
    image.append(certificate_);
  }
  return image;
}

}  // namespace ostrune::test
