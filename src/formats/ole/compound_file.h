#pragma once
// Read-only access to OLE compound documents (Thumbs.db), with the result codes of the
// structured-storage interface that the rest of the program reports.
//
// Our own reader rather than a library's: it indexes the root's children in one pass, so a
// Thumbs.db of 100,000 thumbnails opens in milliseconds, and every chain it follows is
// bounded by the file's sector count, so a damaged file ends a walk instead of looping.

#include "core/le_fields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace glintra {

enum StgResult : quint32 {
    STG_OK = 0,
    STG_E_INVALIDFUNCTION = 0x80030001,
    STG_E_FILENOTFOUND = 0x80030002,
    STG_E_TOOMANYOPENFILES = 0x80030004,
    STG_E_ACCESSDENIED = 0x80030005,
    STG_E_INSUFFICIENTMEMORY = 0x80030008,
    STG_E_INVALIDPOINTER = 0x80030009,
    STG_E_FILEALREADYEXISTS = 0x80030050,
    STG_E_INVALIDNAME = 0x800300FC,
    STG_E_INVALIDFLAG = 0x800300FF,
    STG_E_OLDFORMAT = 0x80030104,
    STG_E_OLDDLL = 0x80030105,
    STG_E_DOCFILECORRUPT = 0x80030109, // no fixed message: the reader's own text is shown
};

// The eight bytes every compound file starts with.
bool isCompoundSignature(Bytes head);

// The fixed English message of a known code; empty for any other code.
QString stgErrorMessage(quint32 code);

struct CompoundImage;

class CompoundStream {
public:
    CompoundStream(std::shared_ptr<const CompoundImage> file, quint32 entry);
    ~CompoundStream();
    CompoundStream(const CompoundStream &) = delete;
    CompoundStream &operator=(const CompoundStream &) = delete;

    qint64 size() const { return size_; }
    // Reads up to maxBytes from offset; a short result means the stream (or its file) ended.
    // Sectors that follow each other in the file are copied as one run.
    QByteArray read(qint64 offset, qint64 maxBytes) const;
    QByteArray readAll() const { return read(0, size()); }
    // The whole stream as a view of the mapped file, when its bytes lie there in one run; empty
    // otherwise (read() gives them then). The view lives as long as this stream.
    Bytes mappedBytes() const;
    // Gives back the mapped pages of the stream's bytes [offset, offset + length) that a walk is
    // done with (ByteSource::release); views of them stay valid.
    void release(qint64 offset, qint64 length) const;
    // Where the stream's bytes [offset, offset + length) lie in the file: -1 when they are not
    // one run of it (they cross a sector boundary) or lie beyond the stream's chain or the file.
    qint64 fileOffset(qint64 offset, qint64 length) const;

private:
    struct Run {
        qint64 at = -1;   // file offset
        qint64 length = 0;
    };
    // The stream's sectors (mini sectors for a small stream), followed once.
    const std::vector<quint32> &sectors() const;
    // Where stream byte pos lies in the file, and how many bytes from there stay in its sector.
    Run sectorRun(qint64 pos) const;
    // The same, grown over the sectors that follow it in the file, up to limit bytes.
    Run fileRun(qint64 pos, qint64 limit) const;

    std::shared_ptr<const CompoundImage> file_;
    qint64 size_ = 0;
    quint32 start_ = 0;
    bool mini_ = false;
    mutable std::optional<std::vector<quint32>> sectors_;
};

class CompoundFile {
public:
    struct OpenResult {
        quint32 code = STG_OK;
        QString detail; // what went wrong, for codes without a fixed message
        std::unique_ptr<CompoundFile> file;
    };
    // pump, when given, is called every few thousand directory entries: a window opening a
    // storage of a million streams keeps its event loop turning.
    static OpenResult open(const QString &path, const std::function<void()> &pump = {});

    ~CompoundFile();
    CompoundFile(const CompoundFile &) = delete;
    CompoundFile &operator=(const CompoundFile &) = delete;

    // A stream among the root's children; names compare without regard to case, as the
    // storage service compares them.
    std::unique_ptr<CompoundStream> openStream(const QString &name) const;
    // Reads the tables of the small streams now, calling pump as it goes, rather than in one
    // block when the first small stream is opened: a file of a million thumbnails has a mini
    // stream of a million sectors and more.
    void readSmallStreamTables(const std::function<void()> &pump) const;
    QStringList streamNames() const;
    // Each stream's name in no particular order, made one at a time: a walk over a directory of
    // a million streams that keeps few of them builds no list of them all.
    void forEachStreamName(const std::function<void(const QString &name)> &visit) const;

private:
    explicit CompoundFile(std::shared_ptr<const CompoundImage> image) : image_(std::move(image)) {}
    std::shared_ptr<const CompoundImage> image_;
};

} // namespace glintra
