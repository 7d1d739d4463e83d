#include "carve/carving_scanner.h"

#include "carve/jfif_search.h"
#include "core/byte_source.h"
#include "model/viewer_state.h"
#include "viewer/item_selection.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace glintra {

// What the row limit costs: a carved row is a list row and its record and nothing else (its
// texts are a number and "---", held in place), so 2,000,000 rows take 288 MB.
static_assert(sizeof(ThumbnailRow) + sizeof(TAList) <= 144, "a carved row grew: mind the row limit's memory");

namespace {

const QString kEndOfFileTag = QStringLiteral("eof");

// A failed step of the scan: its code, the system's error number and where it happened.
struct ScanFailure {
    int code;
    int errorNumber = 0;
    qint64 offset = -1;
    QString detail;
};

// The message a failed file step is logged with, after the path and " : ".
QString failureMessage(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("Permission denied");
    case EMFILE:
    case ENFILE: return QStringLiteral("Too many open files");
    case ENOENT: return QStringLiteral("No such file or directory");
    case ByteSource::kNotAFile: return QStringLiteral("not a regular file or a disk");
    default: return systemErrorText(errorNumber);
    }
}

void logScanFailure(SessionState &session, const QString &path, const ScanFailure &f)
{
    const QString message = failureMessage(f.errorNumber);
    const QString subject = message.isEmpty() ? path : path + QStringLiteral(" : ") + message;
    Failure failure{f.code, {}, f.offset, f.detail, {}};
    if (f.offset >= 0)
        failure.structure = f.code == code::Read ? QStringLiteral("file data") : QStringLiteral("JFIF identifier");
    session.errors.logFailure(failure, subject);
}

TAList *lastRecord(DocumentState &document)
{
    return document.list.isEmpty() ? nullptr : document.list.row(document.list.rowCount() - 1).record.get();
}

// The last row's record while it is an open carved item.
TAList *openItem(DocumentState &document)
{
    TAList *record = lastRecord(document);
    return record && record->dataSize == 0 && record->typeTag == kCarvedMarker ? record : nullptr;
}

void removeLastRow(DocumentState &document)
{
    document.list.removeRow(document.list.rowCount() - 1);
}

// A row ends where the next starts (endOffset, like the end of the file for the last row, is
// one past its last byte): two images side by side each keep their closing FF D9.
void closeBefore(DocumentState &document, qint64 start)
{
    TAList *record = openItem(document);
    if (!record)
        return;
    record->endOffset = start;
    record->dataSize = std::min(start - record->startOffset, kCarvedSizeCap);
    if (record->dataSize == 0)
        removeLastRow(document);
}

void appendItem(DocumentState &document, qint64 start)
{
    const CompactText number = CompactText::number(document.list.rowCount() + 1);
    auto record = std::make_unique<TAList>();
    record->numberText = number;
    record->startOffset = start;
    record->typeTag = QString(kCarvedMarker);
    ThumbnailRow row;
    row.caption = number;
    row.subItems = RowTexts{QString(kCarvedMarker), QString(kCarvedMarker)};
    row.record = std::move(record);
    document.list.appendRow(std::move(row));
}

class Scan {
public:
    Scan(DocumentState &document, SessionState &session, const ByteSource &file, const CarveOptions &options, CarveOutcome &out)
        : document_(document), session_(session), file_(file), options_(options), out_(out), search_(options.blockSize)
    {
    }

    // Reads the file to its end, or until asked to stop; throws a ScanFailure.
    void run()
    {
        while (search_.taken() < out_.size) {
            if (!step())
                return;
            out_.scanned = search_.taken();
            if (full_)
                throw ScanFailure{code::Carving, 0, fullAt_,
                                  QStringLiteral("the list holds %1 rows, as many as a scan lists").arg(options_.maxItems)};
            afterBlock();
            if (options_.stop && options_.stop->load()) {
                out_.stopped = true;
                return;
            }
        }
    }

private:
    // One block, or one hole of a sparse file; false at an end the file's size did not say.
    bool step()
    {
        const qint64 at = search_.taken();
        const auto found = [this](qint64 offset) { return foundAt(offset); };
        // Holes read as zeros, and zeros hold no identifier: only the bytes next to one count.
        if (at >= stored_.end) {
            stored_ = file_.nextStoredRange(at);
            if (stored_.start > at) {
                search_.takeZeros(stored_.start - at, found);
                return true;
            }
            if (stored_.end <= at)
                stored_.end = out_.size;
        }
        const qint64 want = std::min({search_.roomSize(), out_.size - at, stored_.end - at});
        const qint64 got = file_.copyAt(at, want, search_.room());
        search_.take(got, found);
        if (got < want && file_.errorNumber() != 0)
            throw ScanFailure{code::Read, file_.errorNumber(), at + got, {}};
        return got > 0;
    }

    bool foundAt(qint64 identifier)
    {
        const qint64 start = identifier - kJfifStartBefore;
        if (document_.list.rowCount() >= options_.maxItems) {
            closeBefore(document_, start);
            full_ = true;
            fullAt_ = identifier;
            return false;
        }
        StartCarvedItem(document_, start);
        return true;
    }

    void afterBlock()
    {
        Progress &progress = *session_.progress;
        const int percent = out_.size > 0 ? int(out_.scanned * 100 / out_.size) : 100;
        if (progress.active() && progress.position() < percent)
            progress.set(percent);
        if (options_.afterBlock)
            options_.afterBlock(out_.scanned, out_.size);
        progress.pump();
    }

    DocumentState &document_;
    SessionState &session_;
    const ByteSource &file_;
    const CarveOptions &options_;
    CarveOutcome &out_;
    JfifBlockSearch search_;
    ByteSource::StoredRange stored_{0, 0}; // the run of stored bytes being read
    bool full_ = false;
    qint64 fullAt_ = -1;
};

} // namespace

void StartCarvedItem(DocumentState &document, qint64 start)
{
    closeBefore(document, start);
    appendItem(document, start);
}

void EndCarvedItem(DocumentState &document, const QString &tag, qint64 offset)
{
    TAList *record = lastRecord(document);
    if (!record || record->dataSize != 0)
        return;
    if (record->typeTag == tag) {
        record->endOffset = offset;
        record->dataSize = offset - record->startOffset;
        return;
    }
    if (tag != kEndOfFileTag || record->typeTag.isEmpty())
        return;
    record->endOffset = offset;
    record->dataSize = std::min(offset - record->startOffset, kCarvedSizeCap);
    if (record->dataSize == 0)
        removeLastRow(document);
}

bool BruteForceScan(ViewerState &state, const QString &path, const CarveOptions &options, CarveOutcome *outcome)
{
    CarveOutcome local;
    CarveOutcome &out = outcome ? *outcome : local;
    out = CarveOutcome{};
    state.documentPath = path;
    state.documentTabCaption = QFileInfo(path).fileName();
    if (state.progress->active())
        state.progress->set(0);
    try {
        // Read, not mapped: the file is passed once, and may be a disk of any size.
        ByteSource file;
        if (!file.open(path, ByteSource::Access::PlainReads)) {
            out.openError = file.errorNumber();
            throw ScanFailure{code::Open, file.errorNumber(), -1, {}};
        }
        out.size = file.size();
        Scan(state, state, file, options, out).run();
        EndCarvedItem(state, kEndOfFileTag, out.stopped ? out.scanned : out.size);
        if (out.stopped)
            return false;
        out.complete = true;
        state.carvedList = true;
        return !state.list.isEmpty();
    } catch (const ScanFailure &failure) {
        logScanFailure(state, path, failure);
    } catch (const std::exception &e) {
        state.errors.logError(code::Carving, path, exceptionText(e));
    }
    RefreshCommandState(state);
    return false;
}

} // namespace glintra
