#pragma once

#include <QtGlobal>
#include <functional>

class QIODevice;

namespace ostrune {

// Copying bytes from one open file into another without passing them through the program where
// the system allows: on Linux copy_file_range moves them inside the kernel, in a few calls of
// many megabytes. Where that call is missing or refuses the pair of files (another file system,
// a device that is no file, a system without it, Windows), the bytes go through one large buffer.

// The most bytes copied between two calls of what the caller wants done meanwhile (letting the
// windows repaint, looking whether the user asked to stop).
constexpr qint64 kCopyPieceBytes = qint64(32) * 1024 * 1024;

// What is called after each copied piece; false stops the copy, which then fails.
using AfterPiece = std::function<bool()>;

// Whether the copied pieces are sent on their way to the disk as the copy goes (for a file that
// is synced next), or left to the system (for a file that nobody waits for).
enum class WriteBack { Start, Leave };

// Copies count bytes (everything up to the source's end when count is -1) from the position of
// from to the position of to, both positions moving on by what was copied, and calls afterPiece
// after every piece of at most pieceBytes that copied something. A source that ends early ends
// the copy without an error: the caller sees it in the positions. Where the system can, the
// copied pieces are already on their way to the disk when the copy returns, so that the sync
// that follows waits less (unless writeBack is Leave). False when a write failed or afterPiece
// stopped the copy.
bool copyBytes(QIODevice& from, QIODevice& to, qint64 count, const AfterPiece& afterPiece,
               qint64 pieceBytes = kCopyPieceBytes, WriteBack writeBack = WriteBack::Start);

}  // namespace ostrune
