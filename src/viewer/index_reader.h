#pragma once
// Lists an index database: one row per listed entry with the sizes that are cached, the header
// summary and a count per size.

#include "formats/thumbcache/index_layout.h"

#include <QString>

namespace glintra {

struct DocumentState;
struct SessionState;
class ByteSource;

// The walk made rows of, on the document as opened. False when the file's header could not be
// read (the failure is logged). Every slot the file holds is read, past the count its header
// states too; pastStatedCount receives how many rows lie past that count.
bool readIndexDatabase(DocumentState &document, SessionState &session, const ByteSource &file, const QString &path,
                       const IndexLayout &layout, int *pastStatedCount = nullptr);
// The same on a file of its own; nothing for a file that does not exist.
bool readIndexDatabase(DocumentState &document, SessionState &session, const QString &path, const IndexLayout &layout,
                       int *pastStatedCount = nullptr);
inline void ReadVistaIndex(DocumentState &d, SessionState &s, const QString &p)
{
    readIndexDatabase(d, s, p, indexLayout(IndexGeneration::Vista));
}
inline void ReadWin7Index(DocumentState &d, SessionState &s, const QString &p)
{
    readIndexDatabase(d, s, p, indexLayout(IndexGeneration::Win7));
}
inline void ReadWin8Index(DocumentState &d, SessionState &s, const QString &p)
{
    readIndexDatabase(d, s, p, indexLayout(IndexGeneration::Win8));
}

} // namespace glintra
