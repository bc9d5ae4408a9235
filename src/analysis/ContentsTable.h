#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ostrune {

class CaseInsensitivePaths;
class ProgressDisplay;
struct SharedState;

// The columns of the package contents table.
namespace ContentsColumn {
constexpr int kFileName = 0;
constexpr int kType = 1;
constexpr int kDirectory = 2;
constexpr int kExists = 3;
constexpr int kCount = 4;
}  // namespace ContentsColumn

// The local file of a package entry: installDir followed directly by the entry, with every "/"
// and "\" turned into the native separator.
QString localPathOf(const QString& installDir, const QString& entry);

// The four cells of the table's row for one entry: the file's name without its extension, the
// extension without its dot, the local directory, and "Yes" or "No" for whether a file (not a
// directory) of the local path exists, found without regard to letter case.
QStringList contentsCells(const QString& installDir, const QString& entry,
                          CaseInsensitivePaths& paths);

// The rows of the whole table in PackageList's order (which is not empty), moving the progress
// window as the refill does: caption "Updating Custom List", maximum entries / 10, position
// index / 10. The caller closes the progress window when the table is done.
std::vector<QStringList> buildContentsRows(const SharedState& state, ProgressDisplay& progress);

// What the status bar says of the table's rows: the number of files and, when there are any,
// of those missing ("16 files, 3 missing", "1 file").
QString contentsCountText(const std::vector<QStringList>& rows);

// The rows in the table's order after a refill: ascending by column, comparing the cells as
// text with letter case counted in the user locale's collation; rows with equal cells keep their
// order.
std::vector<QStringList> sortContentsRows(std::vector<QStringList> rows, int column);

}  // namespace ostrune
