#pragma once
// One row's image into a file of a folder, whatever the row's kind: a Thumbs.db entry through
// its stream (decoded and written as a JPEG; a network-share stream's picture as it is stored),
// an index entry from the largest cache beside the
// index that yields a file, cache entries and carved items byte for byte through the range
// copy. Held over many rows, it opens the compound file and the caches once.

#include "core/le_fields.h"
#include "extract/written_file.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace glintra {

struct DocumentState;
struct SessionState;
class CacheFileSession;

struct RowExport {
    std::optional<WrittenFile> file;
    QString triedPath;     // the name the row was to be written under; empty when none was made
    bool dropped = false;  // the range copy failed: the batch leaves the row out
    bool failed = false;   // the stream could not be extracted (the error line is logged)
    QString reason;        // why no file was written; empty when one was
};

class RowExporter {
public:
    // Batch names a Vista cache entry after its hash; the single commands name every row by
    // MakeOutputName.
    enum class Purpose { Batch, Single };
    RowExporter(DocumentState &document, SessionState &session, QString folder, Purpose purpose);
    ~RowExporter();
    RowExporter(const RowExporter &) = delete;
    RowExporter &operator=(const RowExporter &) = delete;

    RowExport exportRow(int row);
    // Closes the compound file and the caches; done by the destructor too.
    void close();

private:
    RowExport fromStream(int row);
    RowExport fromShareStream(int row);
    RowExport streamFailure(RowExport out, const QString &reason);
    RowExport fromRange(int row);
    RowExport fromIndex(int row);

    DocumentState &document_;
    SessionState &session_;
    QString folder_;
    Purpose purpose_;
    std::unique_ptr<CacheFileSession> caches_;
    enum class Catalog { NotOpened, Open, Failed } catalog_ = Catalog::NotOpened;
    QString catalogFailure_; // why the compound file could not be opened
};

// ".jpg" or ".png" when the bytes start as such a picture; empty otherwise.
QString storedPictureType(Bytes picture);
// The picture as a baseline JPEG at quality 90; empty when it cannot be encoded.
QByteArray encodeJpeg(const QImage &picture);

} // namespace glintra
