/*
 * Carries out the commands on one row by lending a short-lived RowExporter to a single export, and
 * names and saves the preview picture. previewOutputName proposes a free path, and savePreviewJpeg
 * may still change it when writing.
 */
#include "extract/single_item.h"

#include "extract/output_names.h"
#include "extract/row_export.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

#include <QFileInfo>

namespace glintra {

QString exportSingleRow(DocumentState &document, SessionState &session, int row, const QString &folder)
{
    if (row < 0 || row >= document.list.rowCount() || !document.list.row(row).record)
        return {};
    // The list keeps the record; this plain pointer outlives the call and is valid only as long as
    // that record.
    document.currentItem = document.list.row(row).record.get();
    RowExporter exporter(document, session, folder, RowExporter::Purpose::Single);
    const RowExport result = exporter.exportRow(row);
    return result.file ? result.file->path : QString();
}

QString previewOutputName(const DocumentState &document, int row, const QString &folder, QSize pictureSize)
{
    const ThumbnailRow &listRow = document.list.row(row);
    const QString size = QStringLiteral("%1x%2").arg(pictureSize.width()).arg(pictureSize.height());
    const qint32 kind = listRow.record ? listRow.record->kind : 0;
    if (kind == cacheLayout(CacheGeneration::Vista).kind || kind == indexLayout(IndexGeneration::Vista).kind) {
        QString name = hashOutputName(listRow.record->entryHash, QStringLiteral(".jpg"), folder);
        // Takes off the four characters of ".jpg" so that the size comes before the extension, as
        // in "_thmb96x96.jpg".
        name.chop(4);
        return freeName(name + size + QStringLiteral(".jpg"));
    }
    // The unnumbered name is used because the counter must follow the size: a taken
    // "a_thmb96x96.jpg" becomes "a_thmb96x960.jpg".
    QString name = plainOutputName(listRow, folder);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.lastIndexOf(QLatin1Char('/')))
        name.truncate(dot);
    return freeName(name + size + QStringLiteral(".jpg"));
}

bool savePreviewJpeg(const QImage &picture, QString &path)
{
    const QByteArray jpeg = encodeJpeg(picture);
    // writeNewFile returns a value only on failure, hence the negation.
    return !jpeg.isEmpty() && !writeNewFile(path, jpeg, code::Create, code::CopyWriteBlock, code::CopyOutputClose);
}

bool opensDirectly(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("js"), Qt::CaseInsensitive) != 0;
}

void noteTemporaryFile(SessionState &session, const QString &path)
{
    // An empty path is what exportSingleRow returns when nothing was written.
    if (!path.isEmpty() && !session.temporaryFiles.contains(path))
        session.temporaryFiles << path;
}

} // namespace glintra
