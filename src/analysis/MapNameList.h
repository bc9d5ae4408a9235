#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>
#include <memory>

#include "base/ByteStringSet.h"

namespace ostrune {

class SortedList;

// Where the names that a map names go, each the first time its bytes are met.
class MapNameSink {
 public:
  virtual ~MapNameSink() = default;
  // A name of ASCII characters alone (most are): its bytes are its text.
  virtual void addAscii(QByteArrayView name) = 0;
  // Any other name, decoded.
  virtual void addText(const QString& name) = 0;

 private:
  friend class MapNameList;
  // The names met so far in the map being read: kept with the sink, which serves map after map,
  // so that the room grown for one map serves the next.
  ByteStringSet seen_;
};

// Adds names read from a map to one of the per-map result lists (MapSounds or MapTextures), or
// hands them to a sink. Names are decoded by decodeText (UTF-8, or else Windows-1252). A map
// repeats the same names many times (every face of a brush, every texture record of a surface
// setting), so each exact byte string is decoded and passed on only the first time: a repeat
// could not change the sorted list, which already holds it or an entry equal to it.
class MapNameList {
 public:
  // suffix is appended to every name that add() adds (".tga" for textures).
  explicit MapNameList(SortedList& list, QString suffix = {});
  // The names go to sink as the map names them, without a suffix.
  explicit MapNameList(MapNameSink& sink);

  // Adds name.
  void add(QByteArrayView name);
  // Adds the names that stand for name (the digit texture set), in their order.
  void addExpanded(QByteArrayView name, std::initializer_list<QByteArrayView> names);

 private:
  // Adds the name to a sorted list, followed by a suffix.
  class ListSink : public MapNameSink {
   public:
    ListSink(SortedList& list, QString suffix) : list_(list), suffix_(std::move(suffix)) {}
    void addAscii(QByteArrayView name) override;
    void addText(const QString& name) override;

   private:
    SortedList& list_;
    QString suffix_;
  };

  // True the first time these exact bytes are met.
  bool firstSighting(QByteArrayView name);
  // Hands the name to the sink, decoded where it is not ASCII.
  void pass(QByteArrayView name);

  std::unique_ptr<ListSink> listSink_;
  MapNameSink& sink_;
  ByteStringSet& seen_;  // the sink's
  qsizetype last_ = -1;  // the number in seen_ of the name looked up last
};

}  // namespace ostrune
