#ifndef OSTRUNE_BENCH_BARE_READER_H
#define OSTRUNE_BENCH_BARE_READER_H

/* The yardstick of the scan: plain C, doing the least work that gives the same answer on the
 * benchmark corpora (which hold plain ASCII names, no CR inside a line, and every map under the
 * name it is listed with). Every read goes into one buffer that serves every file: a map source
 * or a list with one read of the whole file, a compiled map with one read of its header and one
 * of each of the two lumps that hold names. Names live in one growing block, found through open
 * hash tables; nothing is allocated per name. It is no reference for edge cases: it skips every
 * check that the generated files do not need. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct bare_scan bare_scan;

bare_scan* bare_scan_new(void);
void bare_scan_free(bare_scan* scan);

/* The stock lists, one name a line (LF or CR LF): 0 skies, 1 sounds, 2 textures. */
void bare_scan_stock(bare_scan* scan, int list, const char* text, size_t size);

/* The package entries of the maps (file names in map_dir) with the default scan options: each
 * map's compiled file, its sky images, textures and sounds that the stock lists do not name.
 * Repeats are dropped without regard to ASCII letter case, the spelling met first staying; the
 * entries are sorted by their lower-cased bytes. Returns their number. */
size_t bare_scan_maps(bare_scan* scan, const char* map_dir, const char* const* maps, size_t count);

/* Entry i of the last scan, in order, and its length. */
const char* bare_scan_entry(const bare_scan* scan, size_t i, size_t* length);

/* What ostrune-cli scan does for a map list file: the stock lists from app_dir (skys.txt,
 * sounds.txt, textures.txt), the map names of the list file (one a line) in ascending order
 * without regard to letter case, the scan of map_dir, and the entries written to fd, one a
 * line, in one write. Returns the number of entries, or -1 when a file could not be read. */
long bare_scan_command(bare_scan* scan, const char* app_dir, const char* map_list,
                       const char* map_dir, int fd);

#ifdef __cplusplus
}
#endif

#endif
