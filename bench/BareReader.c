/*
 * Works out which package files a list of game maps needs, using plain C blocks, hash tables and a
 * radix-like sort over POSIX file calls. One bare_scan owns the state: stock names, the buffer of
 * the file being read, and the entries found. Stock lists have to be loaded before bare_scan_maps,
 * because names found in them are left out while the maps are read. Each map's texture, sky and
 * sound names turn into entries that are unique by lower-cased key; their numbers are then sorted,
 * and bare_scan_entry reads through that order. bare_scan_command runs the whole chain, from list
 * files to one write.
 */
#include "BareReader.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---- growing blocks -------------------------------------------------------------------- */

typedef struct {
  char* data;
  size_t size;
  size_t capacity;
} block;

/* Allocates when data is NULL and resizes otherwise. It aborts when memory runs out, so callers
   use the result unchecked; they must not ask for zero bytes, for which realloc may return NULL. */
static void* grown(void* data, size_t bytes) {
  void* moved = realloc(data, bytes);
  if (moved == NULL) {
    abort();
  }
  return moved;
}

/* Makes room for more bytes without changing size. Capacity starts at 4096 and doubles: size 4000
   plus 200 more needs 4200 and gets 8192. The data may move, so pointers into the block don't
   survive this call; that is why names are kept as offsets. */
static void reserve(block* b, size_t more) {
  if (b->size + more > b->capacity) {
    size_t capacity = b->capacity < 4096 ? 4096 : b->capacity;
    while (capacity < b->size + more) {
      capacity *= 2;
    }
    b->data = grown(b->data, capacity);
    b->capacity = capacity;
  }
}

/* The text must not lie in the same block, since reserve may move the block before the copy is
   made. */
static void append(block* b, const char* text, size_t length) {
  reserve(b, length);
  memcpy(b->data + b->size, text, length);
  b->size += length;
}

static char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* Callers that want case ignored pass text that is already lower-cased, since the hash takes the
   bytes as they are. */
static uint32_t hash_of(const char* text, size_t length) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) {
    h = (h ^ (unsigned char)text[i]) * 1099511628211ull;
  }
  /* The low bits pick the slot: the high ones are folded into them. */
  h ^= h >> 32;
  /* A second multiply and fold spreads the folded bits again before the value is cut to 32 bits. */
  h *= 0xd6e8feb86659fd93ull;
  return (uint32_t)(h ^ (h >> 32));
}

/* ---- sets of names ----------------------------------------------------------------------- */

/* An open hash table of names kept elsewhere: each slot holds a name's hash (32 bits of it,
 * which also pick its place) and its number plus one (0: empty), so that a probe rarely has to
 * look at the name itself and growing never does. */
typedef struct {
  uint32_t hash;
  uint32_t number;
} slot;

typedef struct {
  slot* slots;
  size_t mask;
  size_t count;
} table;

typedef struct {
  const char* text;
  uint32_t length;
} name_ref;

/* The slot count must be a power of two, because mask is used with a bitwise and to wrap a place.
   Zeroed slots read as empty. */
static void table_init(table* t, size_t slots) {
  t->slots = grown(NULL, slots * sizeof *t->slots);
  memset(t->slots, 0, slots * sizeof *t->slots);
  t->mask = slots - 1;
  t->count = 0;
}

static void table_free(table* t) {
  free(t->slots);
}

/* Empties the slots but keeps the grown size, so a table reused for the next map needn't grow
   again. */
static void table_clear(table* t) {
  memset(t->slots, 0, (t->mask + 1) * sizeof *t->slots);
  t->count = 0;
}

/* The slot of the name, or of the empty place where it would go. */
typedef int (*equal_fn)(const void* owner, uint32_t number, const char* text, size_t length);

/* Linear probing from the hash's place, wrapping at the end. It stops only at a match or an empty
   slot, so it relies on table_put keeping free slots in the table. The full hash is compared
   first, and the name's bytes are looked at only when it agrees. */
static size_t table_find(const table* t, const void* owner, equal_fn equal, uint32_t hash,
                         const char* text, size_t length) {
  for (size_t at = hash & t->mask;; at = (at + 1) & t->mask) {
    const slot* s = &t->slots[at];
    if (s->number == 0 || (s->hash == hash && equal(owner, s->number - 1, text, length))) {
      return at;
    }
  }
}

static int table_used(const table* t, size_t at) {
  return t->slots[at].number != 0;
}

/* Takes the empty place that table_find returned for this same hash, with no other insertion in
   between. Growing replaces the slots, so that place means nothing after this call. */
static void table_put(table* t, size_t at, uint32_t hash, uint32_t number) {
  t->slots[at].hash = hash;
  t->slots[at].number = number + 1;
  /* With 1024 slots the mask is 1023: the 511th name still fits (1022), while the 512th (1024)
     doubles the table. */
  if (++t->count * 2 <= t->mask) {
    return;
  }
  /* Half full: twice the slots, every name placed again by its hash. */
  table bigger;
  table_init(&bigger, (t->mask + 1) * 2);
  for (size_t i = 0; i <= t->mask; ++i) {
    if (t->slots[i].number != 0) {
      size_t to = t->slots[i].hash & bigger.mask;
      /* Names already in the table are known to differ, so the first free slot will do and no
         comparison is needed. */
      while (bigger.slots[to].number != 0) {
        to = (to + 1) & bigger.mask;
      }
      bigger.slots[to] = t->slots[i];
    }
  }
  bigger.count = t->count;
  table_free(t);
  *t = bigger;
}

/* A set of names that live in a block of their own (the stock lists, lower-cased). */
typedef struct {
  block text;
  uint32_t* offsets;
  uint32_t* lengths;
  size_t count;
  size_t capacity;
  table index;
} name_set;

/* The owner passed to table_find must be the set that holds this index. Lengths are compared
   first, so memcmp stays inside the stored name. */
static int set_equal(const void* owner, uint32_t number, const char* text, size_t length) {
  const name_set* s = owner;
  return s->lengths[number] == length &&
         memcmp(s->text.data + s->offsets[number], text, length) == 0;
}

static void set_init(name_set* s) {
  memset(s, 0, sizeof *s);
  table_init(&s->index, 1024);
}

static void set_free(name_set* s) {
  free(s->text.data);
  free(s->offsets);
  free(s->lengths);
  table_free(&s->index);
}

/* Writes the lowered name past the end of the text block and looks it up there. Only a new name
   moves size forward; a duplicate's bytes are left beyond size and the next name overwrites them. */
static void set_add_lowered(name_set* s, const char* text, size_t length) {
  const size_t at = s->text.size;
  reserve(&s->text, length);
  for (size_t i = 0; i < length; ++i) {
    s->text.data[at + i] = lower_ascii(text[i]);
  }
  const char* lowered = s->text.data + at;
  const uint32_t hash = hash_of(lowered, length);
  const size_t place = table_find(&s->index, s, set_equal, hash, lowered, length);
  if (table_used(&s->index, place)) {
    return;
  }
  if (s->count == s->capacity) {
    s->capacity = s->capacity == 0 ? 1024 : s->capacity * 2;
    s->offsets = grown(s->offsets, s->capacity * sizeof *s->offsets);
    s->lengths = grown(s->lengths, s->capacity * sizeof *s->lengths);
  }
  s->offsets[s->count] = (uint32_t)at;
  s->lengths[s->count] = (uint32_t)length;
  s->text.size += length;
  table_put(&s->index, place, hash, (uint32_t)s->count++);
}

/* The name must be lower-cased already, as the stored ones are; in_stock does that for its
   callers. */
static int set_contains(const name_set* s, const char* lowered, size_t length) {
  const size_t at = table_find(&s->index, s, set_equal, hash_of(lowered, length), lowered, length);
  return table_used(&s->index, at);
}

/* ---- the scan ---------------------------------------------------------------------------- */

/* A map's own names, found by their bytes in the map's buffer while it is read. */
typedef struct {
  name_ref* names;
  size_t capacity;
  table index;
} map_names;

static int map_equal(const void* owner, uint32_t number, const char* text, size_t length) {
  const map_names* m = owner;
  return m->names[number].length == length && memcmp(m->names[number].text, text, length) == 0;
}

/* True the first time the map names these bytes. */
static int first_sighting(map_names* m, const char* text, size_t length) {
  const uint32_t hash = hash_of(text, length);
  const size_t at = table_find(&m->index, m, map_equal, hash, text, length);
  if (table_used(&m->index, at)) {
    return 0;
  }
  /* The index's count doubles as the number of names, so clearing the index makes the array fill
     from its start again while its memory is kept. */
  if (m->index.count == m->capacity) {
    m->capacity = m->capacity == 0 ? 1024 : m->capacity * 2;
    m->names = grown(m->names, m->capacity * sizeof *m->names);
  }
  const uint32_t number = (uint32_t)m->index.count;
  /* Only a pointer into the map's buffer is kept, so the index has to be cleared before that
     buffer is filled again. */
  m->names[number].text = text;
  m->names[number].length = (uint32_t)length;
  table_put(&m->index, at, hash, number);
  return 1;
}

/* All state of a scan. The blocks and arrays are reused from map to map and from scan to scan, and
   bare_scan_free releases them. */
struct bare_scan {
  /* Lower-cased stock names by list number: 0 skies, 1 sounds, 2 textures. */
  name_set stock[3];
  block file;  /* the bytes of the file being read */
  block entry; /* the entry being made */
  block key;   /* its lower-cased bytes */
  /* The package entries: the spelling and then the lower-cased key of each, in one block. */
  block names;
  /* Where each entry's spelling starts in names; its key follows at offset plus length, and both
     have the same length because lowering changes no byte count. */
  uint32_t* offsets;
  uint32_t* lengths;
  size_t count;
  size_t capacity;
  table index;
  /* Entry numbers in key order, filled at the end of bare_scan_maps. */
  uint32_t* order;
  map_names textures;
  map_names sounds;
  /* Set by a map's first sky line with a value; later ones in that map are ignored. */
  int has_sky;
};

static int entry_equal(const void* owner, uint32_t number, const char* text, size_t length) {
  const bare_scan* s = owner;
  return s->lengths[number] == length &&
         memcmp(s->names.data + s->offsets[number] + length, text, length) == 0;
}

bare_scan* bare_scan_new(void) {
  bare_scan* s = grown(NULL, sizeof *s);
  memset(s, 0, sizeof *s);
  for (int i = 0; i < 3; ++i) {
    set_init(&s->stock[i]);
  }
  table_init(&s->index, 4096);
  table_init(&s->textures.index, 1024);
  table_init(&s->sounds.index, 256);
  return s;
}

void bare_scan_free(bare_scan* s) {
  for (int i = 0; i < 3; ++i) {
    set_free(&s->stock[i]);
  }
  free(s->file.data);
  free(s->entry.data);
  free(s->key.data);
  free(s->names.data);
  free(s->offsets);
  free(s->lengths);
  free(s->order);
  table_free(&s->index);
  free(s->textures.names);
  table_free(&s->textures.index);
  free(s->sounds.names);
  table_free(&s->sounds.index);
  free(s);
}

/* Adds one name per line to the list, on top of what it holds. The text needs no closing zero, a
   carriage return before the line end is dropped, and blank lines are skipped. */
void bare_scan_stock(bare_scan* s, int list, const char* text, size_t size) {
  const char* end = text + size;
  while (text < end) {
    const char* eol = memchr(text, '\n', (size_t)(end - text));
    const char* stop = eol == NULL ? end : eol;
    const char* last = stop;
    if (last > text && last[-1] == '\r') {
      --last;
    }
    if (last > text) {
      set_add_lowered(&s->stock[list], text, (size_t)(last - text));
    }
    text = stop + 1;
  }
}

/* The entry being made: starts with a folder. */
static void entry_start(bare_scan* s, const char* folder) {
  s->entry.size = 0;
  append(&s->entry, folder, strlen(folder));
}

/* Whether the name (lower-cased into key) is in the stock list. */
static int in_stock(bare_scan* s, int list, const char* name, size_t length) {
  /* Uses key as scratch space, so the name may lie in entry, as add_texture passes it, without
     being disturbed. */
  s->key.size = 0;
  reserve(&s->key, length);
  for (size_t i = 0; i < length; ++i) {
    s->key.data[i] = lower_ascii(name[i]);
  }
  return set_contains(&s->stock[list], s->key.data, length);
}

/* Adds the entry being made, unless an equal one is there. */
static void entry_add(bare_scan* s) {
  const size_t length = s->entry.size;
  const size_t at = s->names.size;
  /* Room for the spelling and the key: /main/maps/City.bsp has 19 bytes and takes 38. Both are
     written past size, which moves forward only for a new entry, so the first spelling met is the
     one that stays. */
  reserve(&s->names, 2 * length);
  memcpy(s->names.data + at, s->entry.data, length);
  char* key = s->names.data + at + length;
  for (size_t i = 0; i < length; ++i) {
    key[i] = lower_ascii(s->entry.data[i]);
  }
  const uint32_t hash = hash_of(key, length);
  const size_t place = table_find(&s->index, s, entry_equal, hash, key, length);
  if (table_used(&s->index, place)) {
    return;
  }
  if (s->count == s->capacity) {
    s->capacity = s->capacity == 0 ? 4096 : s->capacity * 2;
    s->offsets = grown(s->offsets, s->capacity * sizeof *s->offsets);
    s->lengths = grown(s->lengths, s->capacity * sizeof *s->lengths);
  }
  s->offsets[s->count] = (uint32_t)at;
  s->lengths[s->count] = (uint32_t)length;
  s->names.size += 2 * length;
  table_put(&s->index, place, hash, (uint32_t)s->count++);
}

static void add_texture(bare_scan* s, const char* name, size_t length) {
  entry_start(s, "/main/textures/");
  append(&s->entry, name, length);
  append(&s->entry, ".tga", 4);
  /* Skips the 15 bytes of "/main/textures/", so the stock list is asked for the name with its
     extension, such as brick/w1.tga. */
  if (!in_stock(s, 2, s->entry.data + 15, length + 4)) {
    entry_add(s);
  }
}

/* A name's repeats within one map stop at first_sighting, which goes by exact bytes; spellings
   that differ in case get through and are merged by entry_add. With digit_set, which read_map
   passes, test/num_0 stands for a whole family and becomes thirteen entries. */
static void texture(bare_scan* s, const char* name, size_t length, int digit_set) {
  if (!first_sighting(&s->textures, name, length)) {
    return;
  }
  if (digit_set && length == 10 && memcmp(name, "test/num_0", 10) == 0) {
    static const char* const digits[] = {"0", "1", "2", "3",     "4",     "5",    "6",
                                         "7", "8", "9", "colon", "minus", "space"};
    for (size_t i = 0; i < sizeof digits / sizeof *digits; ++i) {
      /* The longest result, such as test/num_colon, takes 15 bytes with its zero, well inside the
         32. */
      char digit[32] = "test/num_";
      strcat(digit, digits[i]);
      add_texture(s, digit, strlen(digit));
    }
    return;
  }
  add_texture(s, name, length);
}

/* The value of a key/value line from a fixed index up to the next quote. */
static size_t value_at(const char* line, size_t length, size_t start, const char** value) {
  /* A line too short to have a value gives length zero, with a pointer that is still valid.
     Without a closing quote the value runs to the end of the line. */
  if (start >= length) {
    *value = line;
    return 0;
  }
  const char* quote = memchr(line + start, '"', length - start);
  *value = line + start;
  return quote == NULL ? length - start : (size_t)(quote - (line + start));
}

/* Handles one line of entity text from either kind of map. Other keys pass through without effect. */
static void entity_line(bare_scan* s, const char* line, size_t length) {
  int sky = 0;
  int noise = 0;
  const char* end = line + length;
  /* One pass over the quotes looks for both keys. The length tests come before memcmp so that it
     doesn't read beyond the line. */
  for (const char* at = line; at < end;) {
    const char* quote = memchr(at, '"', (size_t)(end - at));
    if (quote == NULL) {
      break;
    }
    sky |= end - quote >= 5 && memcmp(quote, "\"sky\"", 5) == 0;
    noise |= end - quote >= 7 && memcmp(quote, "\"noise\"", 7) == 0;
    at = quote + 1;
  }
  if (sky && !s->has_sky) {
    const char* value;
    /* In "sky" "night0" the key with its quotes takes 5 bytes, then come a blank and a quote, so
       the value starts at 7. For "noise" the same count gives 9. */
    const size_t size = value_at(line, length, 7, &value);
    if (size > 0) {
      /* Set before the stock lookup, so a stock sky also settles the matter for this map. */
      s->has_sky = 1;
      if (!in_stock(s, 0, value, size)) {
        static const char* const suffixes[] = {"bk.tga", "dn.tga", "ft.tga",     "lf.tga",
                                               "rt.tga", "up.tga", "winrefl.tga"};
        for (size_t i = 0; i < 7; ++i) {
          entry_start(s, "/main/env/");
          append(&s->entry, value, size);
          append(&s->entry, suffixes[i], strlen(suffixes[i]));
          entry_add(s);
        }
      }
    }
  }
  if (noise) {
    const char* value;
    const size_t size = value_at(line, length, 9, &value);
    if (first_sighting(&s->sounds, value, size)) {
      entry_start(s, "/main/sound/");
      append(&s->entry, value, size);
      int wav = 0;
      /* Looks for .wav anywhere in the name and in either case, so world/Amb1.WAV gets no second
         extension. */
      for (size_t i = 0; i + 4 <= size && !wav; ++i) {
        wav = value[i] == '.' && lower_ascii(value[i + 1]) == 'w' &&
              lower_ascii(value[i + 2]) == 'a' && lower_ascii(value[i + 3]) == 'v';
      }
      if (!wav) {
        append(&s->entry, ".wav", 4);
      }
      /* The 12 bytes of "/main/sound/" are skipped. The extension is already in place, so a map's
         world/amb1 matches a stock world/amb1.wav. */
      if (!in_stock(s, 1, s->entry.data + 12, s->entry.size - 12)) {
        entry_add(s);
      }
    }
  }
}

/* Builds the number byte by byte, which works on a host of either byte order and for an unaligned
   pointer. */
static int32_t le32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                   (uint32_t)p[3] << 24);
}

/* A compiled map: its header, then the two lumps that hold names, each with one read into the
 * one buffer (the rest of the file, its geometry, is never read). */
static void read_bsp(bare_scan* s, int fd) {
  unsigned char header[160];
  if (pread(fd, header, sizeof header, 0) != (ssize_t)sizeof header ||
      memcmp(header, "IBSP", 4) != 0) {
    return;
  }
  const size_t texinfo = (size_t)le32(header + 48);
  /* Only whole 76-byte records count: a length of 200 gives 152, that is, two records. */
  const size_t texinfo_length = (uint32_t)le32(header + 52) / 76 * 76;
  const size_t entities = (size_t)le32(header + 8);
  const size_t entities_length = (size_t)le32(header + 12);
  s->file.size = 0;
  /* Room for both lumps is made at once, before any pointer is taken, because the names kept by
     first_sighting point into this buffer. */
  reserve(&s->file, texinfo_length + entities_length);
  char* bytes = s->file.data;
  if (pread(fd, bytes, texinfo_length, (off_t)texinfo) != (ssize_t)texinfo_length ||
      pread(fd, bytes + texinfo_length, entities_length, (off_t)entities) !=
          (ssize_t)entities_length) {
    return;
  }
  for (size_t record = 0; record < texinfo_length; record += 76) {
    const char* name = bytes + record + 40;
    /* The name field is 32 bytes from position 40 of the record, and a name that fills it has no
       closing zero, hence the bounded length. */
    texture(s, name, strnlen(name, 32), 0);
  }
  const char* text = bytes + texinfo_length;
  const char* end = text + entities_length;
  for (;;) {
    const char* eol = memchr(text, '\n', (size_t)(end - text));
    if (eol == NULL) {
      /* Text after the last line end is not taken as a line here, whereas read_map does take a
         last line without one. */
      break;
    }
    entity_line(s, text, (size_t)(eol - text));
    text = eol + 1;
  }
}

/* Reads a map source line by line; a line that begins with byte 26 ends the reading. Each line
   goes to entity_line, and one that opens with a bracket is also searched for a texture name. */
static void read_map(bare_scan* s, const char* text, size_t size) {
  const char* end = text + size;
  while (text < end) {
    const char* eol = memchr(text, '\n', (size_t)(end - text));
    const char* stop = eol == NULL ? end : eol;
    size_t length = (size_t)(stop - text);
    if (length > 0 && text[length - 1] == '\r') {
      --length;
    }
    if (length > 0 && text[0] == 26) {
      break;
    }
    entity_line(s, text, length);
    if (length > 0 && text[0] == '(') {
      size_t close = length;
      while (close > 0 && text[close - 1] != ')') {
        --close;
      }
      /* The name follows the last closing bracket and one blank. In "( 0 0 0 ) wall 0 0" close
         ends as 9, so the name starts at 10 and runs to the next blank. Without a closing bracket
         it starts at 1. */
      const size_t from = close == 0 ? 1 : close + 1;
      if (from < length) {
        const char* blank = memchr(text + from, ' ', length - from);
        texture(s, text + from, blank == NULL ? length - from : (size_t)(blank - (text + from)), 1);
      } else {
        texture(s, text, 0, 1);
      }
    }
    text = stop + 1;
  }
}

/* Reads the whole open file with one read into the one buffer; -1 when it cannot be read. */
static long read_all(bare_scan* s, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    return -1;
  }
  /* Filling the buffer again overwrites the previous file, so nothing may still point into it. */
  s->file.size = 0;
  /* The spare byte gives even an empty file a buffer, and lets bare_scan_command put a zero after
     a last name that has no line end. */
  reserve(&s->file, (size_t)st.st_size + 1);
  return (long)read(fd, s->file.data, (size_t)st.st_size);
}

static long read_file(bare_scan* s, const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    return -1;
  }
  const long got = read_all(s, fd);
  close(fd);
  return got;
}

/* ---- the order --------------------------------------------------------------------------- */

/* Sorts numbers by their keys: eight bytes at a time (big-endian, so that numbers order as the
 * bytes do, a short key padded with zero bytes), a level deeper only where keys share them. */
typedef struct {
  uint64_t chunk;
  uint32_t number;
} sort_item;

/* The key abc at depth 0 gives 0x6162630000000000. A zero low byte thus tells sort_level that the
   key ended within these eight bytes. */
static uint64_t chunk_at(const bare_scan* s, uint32_t number, size_t depth) {
  const uint32_t length = s->lengths[number];
  const unsigned char* key = (const unsigned char*)s->names.data + s->offsets[number] + length;
  uint64_t chunk = 0;
  for (size_t i = 0; i < 8; ++i) {
    chunk = chunk << 8 | (depth + i < length ? key[depth + i] : 0);
  }
  return chunk;
}

/* Quicksort on the chunks down to runs of 16 or fewer, which the insertion sort at the end
   finishes. Items with equal chunks come out in no fixed order; sort_level settles those. */
static void sort_chunks(sort_item* items, size_t count) {
  while (count > 16) {
    /* Taking the lower middle keeps the pivot off the last item, so both sides of the split are
       non-empty and the loop shrinks each time. */
    const uint64_t pivot = items[(count - 1) / 2].chunk;
    size_t low = 0;
    size_t high = count - 1;
    for (;;) {
      while (items[low].chunk < pivot) {
        ++low;
      }
      while (items[high].chunk > pivot) {
        --high;
      }
      if (low >= high) {
        break;
      }
      const sort_item t = items[low];
      items[low++] = items[high];
      items[high--] = t;
    }
    /* The smaller side by recursion, the larger by the loop. */
    if (high + 1 < count - high - 1) {
      /* Recursing only into the smaller side at least halves the count per level, so the stack
         depth stays logarithmic. */
      sort_chunks(items, high + 1);
      items += high + 1;
      count -= high + 1;
    } else {
      sort_chunks(items + high + 1, count - high - 1);
      count = high + 1;
    }
  }
  for (size_t i = 1; i < count; ++i) {
    const sort_item t = items[i];
    size_t j = i;
    for (; j > 0 && items[j - 1].chunk > t.chunk; --j) {
      items[j] = items[j - 1];
    }
    items[j] = t;
  }
}

/* Orders items whose keys agree in the first depth bytes. Keys are unique, so a group of several
   items goes deeper until the chunks differ. */
static void sort_level(bare_scan* s, sort_item* items, size_t count, size_t depth) {
  int same = 1;
  for (size_t i = 0; i < count; ++i) {
    items[i].chunk = chunk_at(s, items[i].number, depth);
    same &= items[i].chunk == items[0].chunk;
  }
  if (same) {
    /* Eight bytes that every key shares (the folder of a long run of names): none to sort. */
    if (count > 1 && (items[0].chunk & 0xFF) != 0) {
      sort_level(s, items, count, depth + 8);
    }
    return;
  }
  sort_chunks(items, count);
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && items[j].chunk == items[i].chunk) {
      ++j;
    }
    /* Equal eight bytes: keys that go on past them are ordered by the next eight. */
    if (j - i > 1 && (items[i].chunk & 0xFF) != 0) {
      sort_level(s, items + i, j - i, depth + 8);
    }
    i = j;
  }
}

/* Starts a fresh list of entries but keeps the stock names, so it can be called again. Pointers
   from earlier bare_scan_entry calls are void from here on. Returns the number of entries. */
size_t bare_scan_maps(bare_scan* s, const char* map_dir, const char* const* maps, size_t count) {
  s->count = 0;
  s->names.size = 0;
  table_clear(&s->index);
  block path = {NULL, 0, 0};
  for (size_t m = 0; m < count; ++m) {
    const char* map = maps[m];
    const size_t length = strlen(map);
    path.size = 0;
    append(&path, map_dir, strlen(map_dir));
    append(&path, "/", 1);
    /* The extra byte copies the name's closing zero, which open needs. */
    append(&path, map, length + 1);
    const int fd = open(path.data, O_RDONLY);
    if (fd < 0) {
      /* A map that cannot be opened adds nothing, not even its own entry. */
      continue;
    }
    const char* dot = strrchr(map, '.');
    /* The last extension is replaced: both city.map and city.bsp are listed as
       /main/maps/city.bsp. */
    const size_t base = dot == NULL ? length : (size_t)(dot - map);
    entry_start(s, "/main/maps/");
    append(&s->entry, map, base);
    append(&s->entry, ".bsp", 4);
    entry_add(s);
    /* Repeats are tracked per map, and the old names point into a buffer that the next read
       overwrites, so this has to come before it. */
    table_clear(&s->textures.index);
    table_clear(&s->sounds.index);
    s->has_sky = 0;
    if (dot != NULL && strlen(dot) == 4 && lower_ascii(dot[1]) == 'b' &&
        lower_ascii(dot[2]) == 's' && lower_ascii(dot[3]) == 'p') {
      read_bsp(s, fd);
    } else if (dot != NULL && strlen(dot) == 4 && lower_ascii(dot[1]) == 'm' &&
               lower_ascii(dot[2]) == 'a' && lower_ascii(dot[3]) == 'p') {
      const long size = read_all(s, fd);
      if (size > 0) {
        read_map(s, s->file.data, (size_t)size);
      }
    }
    close(fd);
  }
  free(path.data);
  /* One more than needed, so that a scan without entries doesn't ask for zero bytes. */
  s->order = grown(s->order, (s->count + 1) * sizeof *s->order);
  sort_item* items = grown(NULL, (s->count + 1) * sizeof *items);
  for (size_t i = 0; i < s->count; ++i) {
    items[i].number = (uint32_t)i;
  }
  sort_level(s, items, s->count, 0);
  for (size_t i = 0; i < s->count; ++i) {
    s->order[i] = items[i].number;
  }
  free(items);
  return s->count;
}

/* Here i counts in sorted order and must be below the count returned by the scan. The spelling has
   no closing zero, hence the length. */
const char* bare_scan_entry(const bare_scan* s, size_t i, size_t* length) {
  *length = s->lengths[s->order[i]];
  return s->names.data + s->offsets[s->order[i]];
}

/* qsort passes pointers to the array's elements, hence the double pointer. A name that is the
   start of another comes first, since its closing zero is the smaller byte. */
static int compare_lowered(const void* a, const void* b) {
  const char* x = *(const char* const*)a;
  const char* y = *(const char* const*)b;
  for (;; ++x, ++y) {
    const char cx = lower_ascii(*x);
    const char cy = lower_ascii(*y);
    if (cx != cy || cx == 0) {
      return (unsigned char)cx - (unsigned char)cy;
    }
  }
}

/* Reads the three stock lists and the map list, scans the maps and writes one entry per line to
   fd. Returns the number of entries, or -1 when a list cannot be read or the write doesn't take
   every byte. */
long bare_scan_command(bare_scan* s, const char* app_dir, const char* map_list, const char* map_dir,
                       int fd) {
  /* The order gives the list numbers that in_stock is called with, so it must stay skies, sounds,
     textures. */
  static const char* const stock_files[] = {"/skys.txt", "/sounds.txt", "/textures.txt"};
  block path = {NULL, 0, 0};
  for (int list = 0; list < 3; ++list) {
    path.size = 0;
    append(&path, app_dir, strlen(app_dir));
    append(&path, stock_files[list], strlen(stock_files[list]) + 1);
    const long size = read_file(s, path.data);
    if (size < 0) {
      free(path.data);
      return -1;
    }
    bare_scan_stock(s, list, s->file.data, (size_t)size);
  }
  free(path.data);
  /* The map list: its names, each ended by a zero in place of its line end, in one block. */
  const long size = read_file(s, map_list);
  if (size < 0) {
    return -1;
  }
  char* names = s->file.data;
  /* The map names stay in this buffer during the scan, so it is taken away from s->file, which
     would otherwise be overwritten by the first map. The zero capacity makes the next reserve
     allocate anew. */
  s->file.data = NULL;
  s->file.capacity = 0;
  /* A name needs at least one byte and a line end, which only the last may lack: the three bytes
     of "a", line end, "b" give two names, and 3 / 2 + 1 is 2. */
  const char** maps = grown(NULL, ((size_t)size / 2 + 1) * sizeof *maps);
  size_t count = 0;
  for (char* at = names; at < names + size;) {
    char* eol = memchr(at, '\n', (size_t)(names + size - at));
    char* stop = eol == NULL ? names + size : eol;
    char* last = stop;
    /* Drops blanks and control bytes at the end of the name, a carriage return among them; a line
       left empty is not listed. */
    while (last > at && (unsigned char)last[-1] <= ' ') {
      --last;
    }
    *last = 0;
    if (last > at) {
      maps[count++] = at;
    }
    at = stop + 1;
  }
  /* The order decides which map is read first, and so which spelling is kept when two entries
     differ only in case. */
  qsort(maps, count, sizeof *maps, compare_lowered);
  const size_t entries = bare_scan_maps(s, map_dir, maps, count);
  free(maps);
  free(names);
  /* The lines, in one write. */
  block out = {NULL, 0, 0};
  for (size_t i = 0; i < entries; ++i) {
    size_t length = 0;
    const char* entry = bare_scan_entry(s, i, &length);
    append(&out, entry, length);
    append(&out, "\n", 1);
  }
  const long written = (long)write(fd, out.data, out.size);
  free(out.data);
  return written == (long)out.size ? (long)entries : -1;
}
