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

namespace glintra {

QByteArray encodeJpeg(const QImage &picture)
{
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

RowExporter::RowExporter(ViewerState &state, QString folder, Purpose purpose)
    : state_(state), folder_(withTrailingSeparator(folder)), purpose_(purpose)
{
}

RowExporter::~RowExporter()
{
    close();
}

void RowExporter::close()
{
    if (catalog_ == Catalog::Open)
        CloseCatalogStorage(state_);
    catalog_ = Catalog::NotOpened;
    caches_.reset();
}

RowExport RowExporter::exportRow(int row)
{
    const TAList *record = state_.list.row(row).record.get();
    if (!record)
        return {};
    if (indexRecord(state_, *record) && documentReader(state_).indexLayout())
        return fromIndex(row);
    if (record->inStorage == 1)
        return fromStream(row);
    return fromRange(row);
}

RowExport RowExporter::fromIndex(int row)
{
    const TVistaList &record = *indexRecord(state_, *state_.list.row(row).record);
    if (!caches_)
        caches_ = std::make_unique<CacheFileSession>(state_.documentPath);
    RowExport out;
    out.file = exportIndexRow(state_, record, *documentReader(state_).indexLayout(), folder_, *caches_);
    return out;
}

RowExport RowExporter::fromStream(int row)
{
    const ThumbnailRow &listRow = state_.list.row(row);
    RowExport out;
    if (catalog_ == Catalog::NotOpened)
        catalog_ = OpenCatalogStorage(state_, state_.documentPath) ? Catalog::Open : Catalog::Failed;
    if (catalog_ != Catalog::Open)
        return out; // the open has reported why
    out.triedPath = MakeOutputName(listRow, folder_);
    const QString streamName = listRow.record->streamName;
    const auto stored = findThumbStream(state_, streamName);
    QImage picture;
    if (stored) {
        if (parseShareStreamName(streamName))
            decodeShareStream(asBytes(*stored), picture);
        else
            decodeThumbStream(asBytes(*stored), state_.lastCatalogKey, picture);
    }
    const QByteArray jpeg = encodeJpeg(picture);
    WrittenFile file;
    file.path = out.triedPath;
    if (jpeg.isEmpty() || writeNewFile(file.path, jpeg, code::Create, code::CopyWriteBlock, code::CopyOutputClose)) {
        out.failed = true;
        state_.errors.logError(code::Handler, state_.ui(TxtFile) + QStringLiteral(":\n") + out.triedPath, QString());
        return out;
    }
    out.triedPath = file.path;
    file.source = state_.documentPath;
    file.stream = streamName;
    file.size = stored->size();
    file.sha256 = sha256Of(jpeg);
    out.file = std::move(file);
    return out;
}

RowExport RowExporter::fromRange(int row)
{
    const ThumbnailRow &listRow = state_.list.row(row);
    const TAList &record = *listRow.record;
    RowExport out;
    // No bytes to copy (a size of 0 would copy the default range): the row is left out.
    if (record.noImageData) {
        out.dropped = true;
        return out;
    }
    const bool hashNamed = purpose_ == Purpose::Batch && record.kind == cacheLayout(CacheGeneration::Vista).kind;
    out.triedPath = hashNamed ? freeName(hashOutputName(record.entryHash, record.typeTag, folder_))
                              : MakeOutputName(listRow, folder_);
    if (!CopySourceRange(state_, out.triedPath, record.startOffset, record.dataSize, ExistingOutput::Keep)) {
        out.dropped = true;
        return out;
    }
    WrittenFile file;
    file.path = out.triedPath;
    file.source = state_.documentPath;
    file.offset = record.startOffset;
    file.size = QFileInfo(file.path).size();
    file.sha256 = sha256OfFile(file.path);
    out.file = std::move(file);
    return out;
}

} // namespace glintra
