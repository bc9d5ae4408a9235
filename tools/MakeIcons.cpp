// make-icons: writes the program's two icon files, ostrn.ico (the program's own icon) and
// sfx.ico (the self-extractor's default icon), into the folder given as its argument.
//
// Both are single-image Windows icon files of 32 x 32 pixels in 16 colours, 766 bytes long: the
// 6-byte file header, one 16-byte directory entry and one 744-byte image (a 40-byte bitmap
// header, the 16-colour palette, 512 bytes of 4-bit colour data and a 128-byte 1-bit mask).
// That is the only icon form the self-extractor writer can put into its stub.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
using Art = std::array<const char*, kSize>;

// The standard 16-colour palette, as blue, green, red.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0x80},  // 1 maroon
    {0x00, 0x80, 0x00},  // 2 green
    {0x00, 0x80, 0x80},  // 3 olive
    {0x80, 0x00, 0x00},  // 4 navy
    {0x80, 0x00, 0x80},  // 5 purple
    {0x80, 0x80, 0x00},  // 6 teal
    {0xC0, 0xC0, 0xC0},  // 7 silver
    {0x80, 0x80, 0x80},  // 8 grey
    {0x00, 0x00, 0xFF},  // 9 red
    {0x00, 0xFF, 0x00},  // a lime
    {0x00, 0xFF, 0xFF},  // b yellow
    {0xFF, 0x00, 0x00},  // c blue
    {0xFF, 0x00, 0xFF},  // d fuchsia
    {0xFF, 0xFF, 0x00},  // e aqua
    {0xFF, 0xFF, 0xFF},  // f white
}};

// clang-format off
// The pictures, top row first: a hexadecimal digit is a palette index, "." is transparent.

// A parcel tied with red tape: the package that the program packs.
constexpr Art kOstrn = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    ".........000000000000000000000..",
    "........0bbbbbbbb999bbbbbbbb00..",
    ".......0bbbbbbbb999bbbbbbbb080..",
    "......0bbbbbbbb999bbbbbbbb0880..",
    ".....0bbbbbbbb999bbbbbbbb08880..",
    "....0bbbbbbbb999bbbbbbbb088880..",
    "...0bbbbbbbb999bbbbbbbb0888880..",
    "..0000000000000000000008888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..0333333339993333333308888880..",
    "..033333333999333333330888880...",
    "..03333333399933333333088880....",
    "..0333333339993333333308880.....",
    "..033333333999333333330880......",
    "..03333333399933333333080.......",
    "..0333333339993333333300........",
    "..000000000000000000000.........",
    "................................",
    "................................",
};

// A program window with a parcel and a green arrow: the package that unpacks itself.
constexpr Art kSfx = {
    "................................",
    "................................",
    "................................",
    ".000000000000000000000000000000.",
    ".0444444444444444444444444444408",
    ".0444444444444444444400000000408",
    ".0444444444444444444407700770408",
    ".0444444444444444444407700770408",
    ".0444444444444444444400000000408",
    ".0000000000000000000000000000008",
    ".0ffffffffffffffffffffffffffff08",
    ".0ffffffffff22222fffffffffffff08",
    ".0ffffffffff2aaa2fffffffffffff08",
    ".0ffffffffff2aaa2fffffffffffff08",
    ".0ffffffffff2aaa2fffffffffffff08",
    ".0fffffff2222aaa2222ffffffffff08",
    ".0ffffffff2aaaaaaa2fffffffffff08",
    ".0ffffffff02aaaaa200000fffffff08",
    ".0fffffff0bb2aaa2bbbb00fffffff08",
    ".0ffffff0bbbb2a2bbbb080fffffff08",
    ".0fffff0bbbb992bbbb0880fffffff08",
    ".0ffff00000000000008880fffffff08",
    ".0ffff03333999333308880fffffff08",
    ".0ffff03333999333308880fffffff08",
    ".0ffff0333399933330880ffffffff08",
    ".0ffff033339993333080fffffffff08",
    ".0ffff03333999333300ffffffffff08",
    ".0ffff0000000000000fffffffffff08",
    ".0000000000000000000000000000008",
    "..888888888888888888888888888888",
    "................................",
    "................................",
};
// clang-format on

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The palette index of a picture character, or -1 for a transparent pixel; -2 when the
// character is neither.
int pixelIndex(char c) {
  if (c == '.') {
    return -1;
  }
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -2;
}

// The icon file of a picture; empty when the picture has a row of the wrong length or a
// character that is no pixel.
std::vector<std::uint8_t> iconFile(const Art& art) {
  constexpr std::uint32_t kColourBytes = kSize * kSize / 2;
  constexpr std::uint32_t kMaskBytes = kSize * kSize / 8;
  constexpr std::uint32_t kImageBytes = 40 + 16 * 4 + kColourBytes + kMaskBytes;  // 744

  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // type: icon
  put16(out, 1);  // one image
  // The directory entry.
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(16);  // colours
  out.push_back(0);
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, kImageBytes);
  put32(out, 6 + 16);  // the image follows the directory
  // The bitmap header; its height counts the colour data and the mask.
  put32(out, 40);
  put32(out, kSize);
  put32(out, 2 * kSize);
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);  // no compression
  put32(out, kColourBytes + kMaskBytes);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (const auto& colour : kPalette) {
    out.insert(out.end(), colour.begin(), colour.end());
    out.push_back(0);
  }
  // Rows are stored bottom row first; the left pixel of a pair is the high nibble. A
  // transparent pixel has colour 0 and its mask bit set.
  std::vector<std::uint8_t> mask;
  for (int row = kSize - 1; row >= 0; --row) {
    const std::string line = art[static_cast<std::size_t>(row)];
    if (line.size() != kSize) {
      return {};
    }
    std::uint8_t maskByte = 0;
    for (int x = 0; x < kSize; ++x) {
      const int index = pixelIndex(line[static_cast<std::size_t>(x)]);
      if (index == -2) {
        return {};
      }
      const auto colour = static_cast<std::uint8_t>(index < 0 ? 0 : index);
      if (x % 2 == 0) {
        out.push_back(static_cast<std::uint8_t>(colour << 4));
      } else {
        out.back() |= colour;
      }
      maskByte = static_cast<std::uint8_t>(maskByte << 1 | (index < 0 ? 1 : 0));
      if (x % 8 == 7) {
        mask.push_back(maskByte);
        maskByte = 0;
      }
    }
  }
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

bool writeIcon(const std::string& path, const Art& art) {
  const std::vector<std::uint8_t> bytes = iconFile(art);
  if (bytes.size() != 766) {
    std::fprintf(stderr, "make-icons: the picture of %s is not 32 x 32 pixels\n", path.c_str());
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make-icons FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = writeIcon(folder + "/ostrn.ico", kOstrn) && writeIcon(folder + "/sfx.ico", kSfx);
  return ok ? 0 : 1;
}
