/*
 * Does the map scan and the contents table with the standard library alone. scanMaps opens the
 * maps in turn and passes their texture names and entity lines to one Collector, which drops stock
 * names and repeats and returns the entries sorted by lower-cased key. contentsTable is separate:
 * it splits such entries into rows and checks whether each file exists under the install folder.
 * Within a scan, what one map named is tracked as views into its bytes, so those sets are cleared
 * before another map is read.
 */
#include "BareReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string_view>

namespace ostrune::bench::bare {
namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = lowerAscii(c);
  }
  return out;
}

std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

// The value of a key/value line from a fixed position up to the next quote.
std::string_view valueAt(std::string_view line, size_t start) {
  // A line too short to hold a value gives an empty view. Below, a missing closing quote makes
  // find return npos, and substr then keeps the whole rest.
  if (start >= line.size()) {
    return {};
  }
  const std::string_view rest = line.substr(start);
  return rest.substr(0, rest.find('"'));
}

// Gathers entries over all maps. beginMap has to come before each map's names, and finish once
// after the last. The stock names are held by reference and must outlive the object.
class Collector {
 public:
  explicit Collector(const StockNames& stock) : stock_(stock) {}

  void add(std::string entry) {
    // Entries that differ only in case share a key, so the first spelling added is the one kept.
    // Since key_ is overwritten by each lookup, the key is copied into keys_ before seen_ refers
    // to it.
    lowerInto(key_, entry);
    if (seen_.count(key_) == 0) {
      seen_.insert(keys_.emplace_back(key_));
      spellings_.push_back(std::move(entry));
    }
  }

  // What one map names.
  void beginMap() {
    sky_.clear();
    textures_.clear();
    sounds_.clear();
  }
  void entityLine(std::string_view line) {
    // Once a sky has a value, sky_ is no longer empty and the map's later sky lines are ignored,
    // even if that sky was a stock one. The value of "sky" "night0" starts at position 7.
    if (sky_.empty() && line.find("\"sky\"") != std::string_view::npos) {
      sky_ = valueAt(line, 7);
      if (!sky_.empty() && !inStock(stock_.skies, sky_)) {
        for (const char* suffix :
             {"bk.tga", "dn.tga", "ft.tga", "lf.tga", "rt.tga", "up.tga", "winrefl.tga"}) {
          add("/main/env/" + sky_ + suffix);
        }
      }
    }
    if (line.find("\"noise\"") != std::string_view::npos) {
      const std::string_view sound = valueAt(line, 9);
      // Compares exact bytes; the same sound in another case goes on to add, which merges it by
      // key.
      if (sounds_.insert(sound).second) {
        std::string name(sound);
        lowerInto(key_, name);
        // Any .wav in the lower-cased name counts, not just one at the end. The extension is added
        // before the stock lookup because the stock names carry it.
        if (key_.find(".wav") == std::string::npos) {
          name += ".wav";
        }
        if (!inStock(stock_.sounds, name)) {
          add("/main/sound/" + name);
        }
      }
    }
  }
  void texture(std::string_view name) {
    if (textures_.insert(name).second) {
      if (name == "test/num_0") {
        for (const char* digit :
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "colon", "minus", "space"}) {
          addTexture("test/num_" + std::string(digit) + ".tga");
        }
      } else {
        addTexture(std::string(name) + ".tga");
      }
    }
  }

  std::vector<std::string> finish() {
    std::vector<size_t> order(keys_.size());
    for (size_t i = 0; i < order.size(); ++i) {
      order[i] = i;
    }
    // Sorting positions leaves keys_ and spellings_ matched by index. Keys are unique, so the
    // result doesn't depend on the order in which equal items would fall.
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const size_t i : order) {
      // Moves the spellings out, which is why finish is good for one call.
      sorted.push_back(std::move(spellings_[i]));
    }
    return sorted;
  }

 private:
  static void lowerInto(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out) {
      c = lowerAscii(c);
    }
  }
  // Only the name is lower-cased, so the stock lists must hold lower-cased names already.
  bool inStock(const std::unordered_set<std::string>& list, std::string_view name) {
    lowerInto(key_, name);
    return list.count(key_) != 0;
  }
  void addTexture(std::string name) {
    if (!inStock(stock_.textures, name)) {
      add("/main/textures/" + name);
    }
  }

  const StockNames& stock_;
  std::deque<std::string> keys_;  // lower-cased entries; a deque keeps them in place
  std::vector<std::string> spellings_;
  std::unordered_set<std::string_view> seen_;  // views of keys_
  std::string key_;                            // the key being looked up
  std::string sky_;
  // Views into the map's bytes, alive while the map is read.
  std::unordered_set<std::string_view> textures_;
  std::unordered_set<std::string_view> sounds_;
};

// Replaces the contents of bytes, so views into them end here. A failed seek or a short read gives
// false.
bool readAt(std::FILE* file, long offset, std::vector<char>& bytes, size_t length) {
  bytes.resize(length);
  return std::fseek(file, offset, SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, length, file) == length;
}

void readBsp(std::FILE* file, Collector& out) {
  unsigned char header[160];
  if (std::fread(header, 1, sizeof header, file) != sizeof header ||
      std::memcmp(header, "IBSP", 4) != 0) {
    return;
  }
  std::vector<char> texInfo;
  std::vector<char> entities;
  // Dividing drops an incomplete last record: 200 bytes hold two records of 76.
  const size_t records = static_cast<std::uint32_t>(le32(header + 52)) / 76;
  if (!readAt(file, le32(header + 48), texInfo, records * 76) ||
      !readAt(file, le32(header + 8), entities, static_cast<size_t>(le32(header + 12)))) {
    return;
  }
  for (size_t r = 0; r < records; ++r) {
    const char* name = texInfo.data() + r * 76 + 40;
    // The field is 32 bytes wide and a name that fills it has no closing zero.
    out.texture(std::string_view(name, strnlen(name, 32)));
  }
  const std::string_view text(entities.data(), entities.size());
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      break;
    }
    out.entityLine(text.substr(start, end - start));
    start = end + 1;
  }
}

void readMap(std::FILE* file, std::vector<char>& bytes, Collector& out) {
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  if (size < 0 || !readAt(file, 0, bytes, static_cast<size_t>(size))) {
    return;
  }
  const std::string_view text(bytes.data(), bytes.size());
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    // After a last line without a line end, start is one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == 26) {
      break;
    }
    out.entityLine(line);
    if (!line.empty() && line.front() == '(') {
      const size_t close = line.rfind(')');
      // Skips the bracket and the blank after it: in "( 0 0 0 ) wall 0 0" the last bracket is at 8
      // and the name starts at 10.
      const size_t from = close == std::string_view::npos ? 1 : close + 2;
      if (from < line.size()) {
        const std::string_view rest = line.substr(from);
        out.texture(rest.substr(0, rest.find(' ')));
      } else {
        out.texture({});
      }
    }
  }
}

}  // namespace

std::vector<std::string> scanMaps(const std::string& mapDir, const std::vector<std::string>& maps,
                                  const StockNames& stock) {
  Collector out(stock);
  std::vector<char> source;  // a map source's bytes, kept while its names are in use
  for (const std::string& map : maps) {
    const size_t dot = map.rfind('.');
    const std::string base = map.substr(0, dot);
    const std::string extension = lower(map.substr(dot));
    std::FILE* file = std::fopen((mapDir + "/" + map).c_str(), "rb");
    if (file == nullptr) {
      continue;
    }
    out.add("/main/maps/" + base + ".bsp");
    // Clears the views of the previous map before readMap refills the buffer they may point into.
    out.beginMap();
    if (extension == ".bsp") {
      readBsp(file, out);
    } else if (extension == ".map") {
      readMap(file, source, out);
    }
    std::fclose(file);
  }
  return out.finish();
}

// Makes one row per entry, ordered by file name without its extension. Entries must start with a
// slash, as they are put straight after installDir.
std::vector<Row> contentsTable(const std::string& installDir,
                               const std::vector<std::string>& entries) {
  std::vector<Row> rows;
  rows.reserve(entries.size());
  for (const std::string& entry : entries) {
    const std::string local = installDir + entry;
    const size_t slash = local.rfind('/');
    const std::string file = local.substr(slash + 1);
    const size_t dot = file.rfind('.');
    std::error_code error;
    // With the folder /kp, the entry /main/sound/a.wav gives the name a, the extension wav and the
    // folder /kp/main/sound. A name without a dot is kept whole with an empty extension. Passing
    // error makes a failed check count as not existing instead of throwing.
    rows.push_back({file.substr(0, dot), dot == std::string::npos ? "" : file.substr(dot + 1),
                    local.substr(0, slash), std::filesystem::is_regular_file(local, error)});
  }
  // The sort is stable, so files of the same name in different folders or with different
  // extensions stay in the order of the entries.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.name < b.name; });
  return rows;
}

}  // namespace ostrune::bench::bare
