/*
 * Turns one list row into a file and reports where it went or why there is none. exportRow picks
 * the route from the row's record: through the caches beside an index, through a stream of the
 * compound file, or as a copied byte range of the document. fromStream passes network-share
 * streams on to fromShareStream. The compound file and the cache session are opened by the first
 * row that needs them and shared by later rows until close(), which the destructor also calls.
 */
#include "extract/row_export.h"

#include "extract/cache_export.h"
#include "extract/output_names.h"
#include "formats/thumbsdb/share_stream.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"
#include "viewer/cache_lookup.h"
#include "viewer/document_reader.h"
#include "viewer/range_reader.h"
#include "viewer/thumbsdb_document.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <cstring>

namespace glintra {

QByteArray encodeJpeg(const QImage &picture)
{
    // An undecodable picture and a failed encoding both end as empty bytes, so fromStream needs
    // one test for the two.
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    // Alpha has no place in a JPEG; the colour planes are written as they are.
    const QImage rgb = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    return writer.write(rgb) ? bytes : QByteArray();
}

QString storedPictureType(Bytes picture)
{
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    const auto startsWith = [&](auto &magic) {
        // The length is tested first, so memcmp never reads past a short picture; magic is a
        // reference to the array, which makes sizeof its full length.
        return picture.size() >= sizeof magic && std::memcmp(picture.data(), magic, sizeof magic) == 0;
    };
    if (startsWith(kPng))
        return QStringLiteral(".png");
    if (startsWith(kJpeg))
        return QStringLiteral(".jpg");
    return {};
}

RowExporter::RowExporter(DocumentState &document, SessionState &session, QString folder, Purpose purpose)
    : document_(document), session_(session), folder_(withTrailingSeparator(folder)), purpose_(purpose)
{
}

RowExporter::~RowExporter()
{
    close();
}

void RowExporter::close()
{
    // Only a storage that did open is closed. The state then returns to NotOpened, so a second
    // close() does nothing more and a later exportRow opens everything again, even after a failed
    // open.
    if (catalog_ == Catalog::Open)
        CloseCatalogStorage(document_);
    catalog_ = Catalog::NotOpened;
    caches_.reset();
}

RowExport RowExporter::exportRow(int row)
{
    const TAList *record = document_.list.row(row).record.get();
    if (!record)
        return {};
    // fromIndex dereferences both the index record and the index layout without a check, so both
    // must be present before it is called.
    if (indexRecord(document_, *record) && documentReader(document_).indexLayout())
        return fromIndex(row);
    if (record->inStorage == 1)
        return fromStream(row);
    return fromRange(row);
}

namespace {

// Why an index row got no file, in words: the errors logged on the way give the details.
QString indexMissReason(IndexExportMiss miss, bool errorsLogged)
{
    if (miss == IndexExportMiss::NoEntryNamed)
        return QStringLiteral("the index row names no cache entry");
    if (miss == IndexExportMiss::NoCacheBeside)
        return QStringLiteral("none of the caches it names is beside the index");
    if (errorsLogged)
        return QStringLiteral("its cache entries lie outside their caches or cannot be read; the errors say where");
    return QStringLiteral("no image data: its cache entries keep none");
}

} // namespace

RowExport RowExporter::fromIndex(int row)
{
    const TVistaList &record = *indexRecord(document_, *document_.list.row(row).record);
    // Created by the first index row and kept, so later rows reuse the same session.
    if (!caches_)
        caches_ = std::make_unique<CacheFileSession>(document_.documentPath);
    RowExport out;
    // The error count before the export tells afterwards whether this row logged anything: 4
    // before and 6 after means it did, and the reason then points to those errors.
    const qsizetype errorsBefore = session_.errors.entries().size();
    IndexExportMiss miss = IndexExportMiss::NoEntryNamed;
    out.file = exportIndexRow(document_, session_, record, *documentReader(document_).indexLayout(), folder_, *caches_, &miss);
    if (!out.file)
        out.reason = indexMissReason(miss, session_.errors.entries().size() > errorsBefore);
    return out;
}

RowExport RowExporter::streamFailure(RowExport out, const QString &reason)
{
    // The log line is built from triedPath, so callers must set it before they come here.
    out.failed = true;
    out.reason = reason;
    // The window's error line names the file; the reason in words follows it.
    session_.errors.logError(code::Handler, session_.ui(TxtFile) + QStringLiteral(":\n") + out.triedPath, reason);
    return out;
}

RowExport RowExporter::fromStream(int row)
{
    const ThumbnailRow &listRow = document_.list.row(row);
    RowExport out;
    // The open is tried once for all rows: a failure is remembered as Failed, and each later
    // stream row repeats the text in catalogFailure_ without another attempt.
    if (catalog_ == Catalog::NotOpened) {
        OpenCatalogStorage(document_, session_, document_.documentPath, &catalogFailure_);
        // A Thumbs.db of a network share has no Catalog; its streams are read all the same.
        catalog_ = thumbsStorageOpen(document_) ? Catalog::Open : Catalog::Failed;
    }
    // Only the reason is set here; failed stays false and streamFailure is not used, so no further
    // error line is logged for the row.
    if (catalog_ != Catalog::Open) {
        // The open has reported why.
        out.reason = QStringLiteral("the compound file cannot be opened: ") + catalogFailure_;
        return out;
    }
    const QString streamName = listRow.record->streamName;
    // Share streams branch off before a name is made, because their extension depends on the
    // picture's first bytes.
    if (parseShareStreamName(streamName))
        return fromShareStream(row);
    // The name is chosen before the stream is read, so that a failure can say which file is
    // absent.
    out.triedPath = MakeOutputName(listRow, folder_);
    const auto stored = findThumbStream(document_, session_, streamName);
    QImage picture;
    // The outcome is judged by the picture alone: if it stays null, encodeJpeg gives no bytes and
    // the second check below reports it.
    if (stored)
        decodeThumbStream(asBytes(*stored), document_.lastCatalogKey, picture);
    const QByteArray jpeg = encodeJpeg(picture);
    WrittenFile file;
    file.path = out.triedPath;
    if (!stored)
        return streamFailure(out, QStringLiteral("its stream cannot be read"));
    if (jpeg.isEmpty())
        return streamFailure(out, QStringLiteral("its stream holds no picture that decodes"));
    if (QString why; writeNewFile(file.path, jpeg, code::Create, code::CopyWriteBlock, code::CopyOutputClose, &why))
        return streamFailure(out, QStringLiteral("the file cannot be written: ") + why);
    // writeNewFile may have moved file.path to a numbered variant, such as x_thmb0.jpg for
    // x_thmb.jpg, when the name was taken after the check.
    out.triedPath = file.path;
    file.source = document_.documentPath;
    file.stream = streamName;
    // The size is that of the stream as read, while the hash covers the newly encoded JPEG; the
    // two describe different bytes and need not agree.
    file.size = stored->size();
    file.sha256 = sha256Of(jpeg);
    out.file = std::move(file);
    return out;
}

// A network-share stream's picture is a whole PNG or JPEG file: written byte for byte, named
// after the stream and typed by its own first bytes.
RowExport RowExporter::fromShareStream(int row)
{
    const QString streamName = document_.list.row(row).record->streamName;
    RowExport out;
    const auto stored = findThumbStream(document_, session_, streamName);
    // A missing stream gives an empty span and so an empty type; the ".jpg" fallback below then
    // serves only to name the path in the error.
    const Bytes picture = stored ? shareStreamPicture(asBytes(*stored)) : Bytes();
    const QString type = storedPictureType(picture);
    out.triedPath = folder_ + safeFileName(streamName) + kThumbSuffix + (type.isEmpty() ? QStringLiteral(".jpg") : type);
    if (!stored)
        return streamFailure(out, QStringLiteral("its stream cannot be read"));
    if (type.isEmpty())
        return streamFailure(out, QStringLiteral("its stream holds no JPEG or PNG picture after its header"));
    const QByteArrayView bytes(reinterpret_cast<const char *>(picture.data()), qsizetype(picture.size()));
    WrittenFile file;
    file.path = freeName(out.triedPath);
    if (QString why; writeNewFile(file.path, bytes, code::Create, code::CopyWriteBlock, code::CopyOutputClose, &why))
        return streamFailure(out, QStringLiteral("the file cannot be written: ") + why);
    out.triedPath = file.path;
    file.source = document_.documentPath;
    file.stream = streamName;
    // Unlike in fromStream, size and hash describe the same bytes: the picture without its stream
    // header, exactly as written.
    file.size = bytes.size();
    file.sha256 = sha256Of(bytes);
    out.file = std::move(file);
    return out;
}

RowExport RowExporter::fromRange(int row)
{
    const ThumbnailRow &listRow = document_.list.row(row);
    const TAList &record = *listRow.record;
    RowExport out;
    // No bytes to copy (a size of 0 would copy the default range): the row is left out.
    if (record.noImageData) {
        out.dropped = true;
        out.reason = QStringLiteral("no image data: the entry keeps none");
        return out;
    }
    // Both conditions are needed: the same Vista entry exported by a single command goes through
    // MakeOutputName, as do the other kinds in a batch.
    const bool hashNamed = purpose_ == Purpose::Batch && record.kind == cacheLayout(CacheGeneration::Vista).kind;
    out.triedPath = hashNamed ? freeName(hashOutputName(record.entryHash, record.typeTag, folder_))
                              : MakeOutputName(listRow, folder_);
    if (!CopySourceRange(document_, session_, out.triedPath, record.startOffset, record.dataSize, ExistingOutput::Keep)) {
        // A failed copy sets dropped, not failed, and triedPath still holds the name that was
        // meant.
        out.dropped = true;
        out.reason = QStringLiteral("its range could not be copied");
        return out;
    }
    WrittenFile file;
    file.path = out.triedPath;
    file.source = document_.documentPath;
    file.offset = record.startOffset;
    // Size and hash are read back from the file on disk, since the copy hands no bytes to this
    // method. If the file cannot be read again, the hash is empty but the row still counts as
    // written.
    file.size = QFileInfo(file.path).size();
    file.sha256 = sha256OfFile(file.path);
    out.file = std::move(file);
    return out;
}

} // namespace glintra
