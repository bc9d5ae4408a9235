// Draws the program's icons. ostrn.ico (a folded map with a route, the program's own icon for
// self-extractors) and sfx.ico (a box with an arrow into it, the stub's icon) are each a 32 x 32
// icon with 16 colours in the standard Windows palette: a 766-byte file holding one 744-byte
// image, the form that the self-extractor writer replaces in the stub. The same map, drawn
// smooth at each size of the desktop's icon theme, is the installed program's icon.
//
// Usage: ostrune-icongen <folder>   writes <folder>/ostrn.ico and <folder>/sfx.ico
//        ostrune-icongen --theme <folder> <id> <size>...
//                                   writes <folder>/<N>x<N>/apps/<id>.png for each size N
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Size = 32;
constexpr int Transparent = -1;

// The 16 colours of the standard Windows palette, as red, green, blue.
constexpr std::array<std::array<std::uint8_t, 3>, 16> Palette = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};
enum Colour {
  Black = 0,
  Maroon = 1,
  Green = 2,
  Olive = 3,
  Navy = 4,
  Silver = 7,
  Grey = 8,
  Red = 9,
  Lime = 10,
  Yellow = 11,
  Blue = 12,
  White = 15,
};

struct Point {
  double x;
  double y;
};

// One stroke or filled outline of a drawing, in the units of the 32 x 32 icon.
struct Shape {
  std::vector<Point> points;
  bool closed;  // a polygon, filled and outlined; else a line
  int fill;
  int outline;
  int dash;  // a line drawn every other dash steps; 0 for a solid one
};

// A drawing: its shapes, painted in order.
class Drawing {
 public:
  void polygon(std::vector<Point> points, int fill, int outline) {
    shapes_.push_back({std::move(points), true, fill, outline, 0});
  }
  void line(Point a, Point b, int colour, int dash = 0) {
    shapes_.push_back({{a, b}, false, colour, colour, dash});
  }
  const std::vector<Shape>& shapes() const { return shapes_; }

 private:
  std::vector<Shape> shapes_;
};

class Canvas {
 public:
  Canvas() { pixels_.fill(Transparent); }

  void set(int x, int y, int colour) {
    if (x >= 0 && x < Size && y >= 0 && y < Size) {
      pixels_[y * Size + x] = colour;
    }
  }
  int at(int x, int y) const { return pixels_[y * Size + x]; }

  // Fills the pixels whose centres lie inside the polygon, then draws its edges.
  void polygon(const std::vector<Point>& points, int fill, int outline) {
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        if (inside(points, x + 0.5, y + 0.5)) {
          set(x, y, fill);
        }
      }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % points.size()];
      line(a, b, outline);
    }
  }

  void line(Point a, Point b, int colour, int dash = 0) {
    const int steps =
        static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
    for (int i = 0; i <= steps; ++i) {
      if (dash > 0 && (i / dash) % 2 == 1) {
        continue;
      }
      const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
      set(static_cast<int>(std::floor(a.x + (b.x - a.x) * t)),
          static_cast<int>(std::floor(a.y + (b.y - a.y) * t)), colour);
    }
  }

 private:
  static bool inside(const std::vector<Point>& points, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
        in = !in;
      }
    }
    return in;
  }

  std::array<int, Size * Size> pixels_{};
};

Drawing drawMap() {
  Drawing c;
  // Three panels of a folded sheet, the middle one lower, as the folds make it.
  c.polygon({{2, 6}, {11, 4}, {11, 26}, {2, 28}}, White, Black);
  c.polygon({{11, 4}, {20, 7}, {20, 29}, {11, 26}}, Silver, Black);
  c.polygon({{20, 7}, {29, 4}, {29, 26}, {20, 29}}, White, Black);
  // A river across the sheet.
  c.line({3, 21}, {8, 17}, Blue);
  c.line({8, 17}, {14, 19}, Blue);
  c.line({14, 19}, {21, 14}, Blue);
  c.line({21, 14}, {28, 15}, Blue);
  // Woods.
  c.polygon({{4, 9}, {8, 8}, {9, 12}, {5, 13}}, Green, Green);
  // The route to the mark.
  c.line({5, 24}, {12, 22}, Red, 1);
  c.line({12, 22}, {16, 12}, Red, 1);
  c.line({16, 12}, {23, 10}, Red, 1);
  c.line({22, 17}, {27, 22}, Maroon);
  c.line({22, 22}, {27, 17}, Maroon);
  c.line({23, 17}, {28, 22}, Red);
  c.line({23, 22}, {28, 17}, Red);
  return c;
}

Drawing drawBox() {
  Drawing c;
  // The box: front, lid and side.
  c.polygon({{3, 16}, {23, 16}, {23, 30}, {3, 30}}, Olive, Black);
  c.polygon({{3, 16}, {8, 11}, {29, 11}, {23, 16}}, Yellow, Black);
  c.polygon({{23, 16}, {29, 11}, {29, 25}, {23, 30}}, Maroon, Black);
  // The tape over the front and the lid.
  c.polygon({{12, 17}, {14, 17}, {14, 30}, {12, 30}}, Silver, Silver);
  c.line({13, 16}, {18, 11}, Grey);
  c.line({14, 16}, {19, 11}, Grey);
  // The arrow into the box.
  c.polygon({{14, 0}, {19, 0}, {19, 7}, {23, 7}, {16.5, 14}, {10, 7}, {14, 7}}, Lime, Green);
  return c;
}

// The drawing on the 32 x 32 grid of 16 colours, pixel by pixel.
Canvas pixels(const Drawing& drawing) {
  Canvas canvas;
  for (const Shape& shape : drawing.shapes()) {
    if (shape.closed) {
      canvas.polygon(shape.points, shape.fill, shape.outline);
    } else {
      canvas.line(shape.points[0], shape.points[1], shape.outline, shape.dash);
    }
  }
  return canvas;
}

QColor colour(int index) {
  const auto& rgb = Palette[static_cast<std::size_t>(index)];
  return QColor(rgb[0], rgb[1], rgb[2]);
}

// The drawing at size x size pixels, smooth. The pixel grid's lines run through the centres of
// the pixels they set, so the shapes are moved by half a unit and stroked one unit wide, or one
// pixel wide where a unit is less, so that no line fades.
QImage smooth(const Drawing& drawing, int size) {
  const double width = std::max(1.0, Size / double(size));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / double(Size), size / double(Size));
  painter.translate(0.5, 0.5);
  for (const Shape& shape : drawing.shapes()) {
    QPolygonF outline;
    for (const Point& p : shape.points) {
      outline << QPointF(p.x, p.y);
    }
    QPen pen(colour(shape.outline), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (shape.dash > 0) {
      pen.setCapStyle(Qt::FlatCap);
      pen.setDashPattern({shape.dash / width, shape.dash / width});
    }
    painter.setPen(pen);
    if (shape.closed) {
      painter.setBrush(colour(shape.fill));
      painter.drawPolygon(outline);
    } else {
      painter.drawPolyline(outline);
    }
  }
  painter.end();
  return image;
}

// The icon at a size of the icon theme: the grid itself at 32 pixels, else the smooth drawing.
QImage themeIcon(const Drawing& drawing, int size) {
  if (size == Size) {
    const Canvas canvas = pixels(drawing);
    QImage grid(Size, Size, QImage::Format_ARGB32);
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        const int index = canvas.at(x, y);
        grid.setPixel(x, y, index == Transparent ? 0u : colour(index).rgba());
      }
    }
    return grid;
  }
  return smooth(drawing, size);
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, unsigned value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The icon file: header, one directory entry, and the image: bitmap header (height doubled for
// the mask), palette, 4-bit colours and 1-bit mask, both bottom row first.
std::vector<std::uint8_t> iconFile(const Canvas& canvas) {
  constexpr unsigned ImageSize = 40 + 16 * 4 + Size * Size / 2 + Size * Size / 8;
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out.push_back(Size);
  out.push_back(Size);
  out.push_back(16);  // colours
  out.push_back(0);
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, ImageSize);
  put32(out, 22);  // the image's position
  put32(out, 40);
  put32(out, Size);
  put32(out, 2 * Size);
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);  // no compression
  put32(out, Size * Size / 2 + Size * Size / 8);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (const auto& rgb : Palette) {
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
    out.push_back(0);
  }
  for (int y = Size - 1; y >= 0; --y) {
    for (int x = 0; x < Size; x += 2) {
      const int left = canvas.at(x, y) == Transparent ? 0 : canvas.at(x, y);
      const int right = canvas.at(x + 1, y) == Transparent ? 0 : canvas.at(x + 1, y);
      out.push_back(static_cast<std::uint8_t>(left << 4 | right));
    }
  }
  for (int y = Size - 1; y >= 0; --y) {
    for (int x = 0; x < Size; x += 8) {
      std::uint8_t bits = 0;
      for (int k = 0; k < 8; ++k) {
        if (canvas.at(x + k, y) == Transparent) {
          bits |= static_cast<std::uint8_t>(0x80 >> k);
        }
      }
      out.push_back(bits);
    }
  }
  return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Writes the program's icon as the PNG files of an icon theme, one for each size.
int writeThemeIcons(const QString& folder, const QString& id, const std::vector<int>& sizes) {
  const Drawing map = drawMap();
  for (const int size : sizes) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !themeIcon(map, size).save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--theme") {
    std::vector<int> sizes;
    for (int i = 4; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < 1 || size > 1024) {
        std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
        return 2;
      }
      sizes.push_back(size);
    }
    return writeThemeIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), sizes);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n       %s --theme <folder> <id> <size>...\n", argv[0],
                 argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, Canvas> icons[] = {{"ostrn.ico", pixels(drawMap())},
                                                  {"sfx.ico", pixels(drawBox())}};
  for (const auto& [name, canvas] : icons) {
    const std::string path = folder + "/" + name;
    if (!writeFile(path, iconFile(canvas))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
