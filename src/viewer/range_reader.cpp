/*
 * Reads a byte range of a source file either into memory for a preview or, block by block, into an
 * output file. The helper steps report trouble by throwing StepFailure, and the two public
 * functions turn it into one log entry and false. Each call opens the source afresh and keeps the
 * busy cursor on until it returns. A range that runs past the end of the source is no failure: the
 * bytes that exist are kept.
 */
#include "viewer/range_reader.h"

#include "core/byte_source.h"
#include "core/safe_write.h"
#include "formats/thumbcache/cache_layout.h"
#include "model/viewer_state.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace glintra {

namespace {

// Copied a block at a time: a carved range may be 10 MiB of a hibernation file.
constexpr qint64 kBlockSize = 64 << 10;
// A record's size field may claim gigabytes of a swap or hibernation file; no picture needs
// more than this in memory, and the decoder refuses larger pictures anyway.
constexpr qint64 kMaxStreamRange = qint64(256) << 20;

// Tied to the scope, so the cursor is reset on every return and also when an exception leaves the
// function. Copying is barred because each copy would reset it once more.
class BusyCursor {
public:
    explicit BusyCursor(ViewHost &host) : host_(host) { host_.setBusyCursor(true); }
    ~BusyCursor() { host_.setBusyCursor(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    ViewHost &host_;
};

// Not derived from std::exception, so a handler for that type does not catch it; whoever calls the
// steps below has to catch it by name.
struct StepFailure {
    Failure failure;
};

qint64 effectiveSize(qint64 size)
{
    return size == 0 ? kDefaultRangeSize : size;
}

void openSource(ByteSource &source, const QString &path)
{
    // Read, not mapped: a range is read once, and first touches of mapped pages cost more.
    if (!source.open(path, ByteSource::Access::PlainReads))
        throw StepFailure{failureOf(code::Open, source.errorText())};
}

void checkPosition(qint64 position, const QString &structure)
{
    // A negative position is refused by the platform too; a position past the end reads nothing.
    if (position < 0)
        throw StepFailure{failureAt(code::Seek, structure, position)};
}

// A header cut short by the end of the file counts as a failure, which also keeps the item data
// from being read. The view handed to show points into a local array and is valid only during the
// call.
void passVistaHeader(const ByteSource &source, qint64 headerOffset, const std::function<void(QByteArrayView)> &show)
{
    const CacheLayout &vista = cacheLayout(CacheGeneration::Vista);
    const QString structure = QStringLiteral("cache entry header");
    checkPosition(headerOffset, structure);
    const QByteArray header = source.readAt(headerOffset, vista.lookupHeaderBytes);
    if (header.size() != vista.lookupHeaderBytes)
        throw StepFailure{failureAt(code::Seek, structure, headerOffset)};
    if (show)
        show(QByteArrayView(header));
}

void appendRange(const ByteSource &source, QByteArray &stream, qint64 start, qint64 size)
{
    checkPosition(start, QStringLiteral("item data"));
    // A claimed size of 1 GiB reads at most 256 MiB; the rest is left out without an error.
    const QByteArray bytes = source.readAt(start, std::min(size, kMaxStreamRange));
    // A short result alone is accepted; only an error number makes it a failure.
    if (source.errorNumber() != 0)
        throw StepFailure{failureAt(code::Read, QStringLiteral("item data"), start)};
    stream += bytes;
}

void writeAll(QFile &output, const char *data, qint64 n, int code)
{
    // Flushed per block so that a full disk shows as the write that failed.
    if (output.write(data, n) != n || !output.flush())
        throw StepFailure{failureAt(code, QStringLiteral("written file"), output.pos())};
}

void copyRange(const ByteSource &source, QFile &output, qint64 start, qint64 size)
{
    checkPosition(start, QStringLiteral("item data"));
    // No larger than the range needs. The lower bound matters for a negative size, which would
    // turn into a huge size_t; the loop then copies nothing.
    std::vector<char> block(size_t(std::clamp<qint64>(size, 0, kBlockSize)));
    // 150000 bytes go as blocks of 65536, 65536 and 18928.
    for (qint64 copied = 0; copied < size;) {
        const qint64 want = std::min(kBlockSize, size - copied);
        const qint64 n = source.copyAt(start + copied, want, block.data());
        if (n < want && source.errorNumber() != 0)
            throw StepFailure{failureAt(code::Read, QStringLiteral("item data"), start + copied + n)};
        // Nothing more to read and no error: the source ended before the range did, and the
        // shorter copy stands.
        if (n == 0)
            return;
        // The block that completes the range reports its own code. When the source ends early that
        // point is never reached, so every block counts as a middle one.
        writeAll(output, block.data(), n, copied + n < size ? code::CopyWriteBlock : code::CopyWriteLast);
        copied += n;
    }
}

std::unique_ptr<QFile> createOutput(const QString &path, ExistingOutput existing)
{
    auto output = existing == ExistingOutput::Keep ? createNewOutputFile(path) : createOutputFile(path);
    // errno must be read at once, before another call can overwrite it.
    if (!output)
        throw StepFailure{failureOf(code::Create, systemErrorText(errno))};
    return output;
}

} // namespace

// The bytes are appended to previewStream, so the caller passes it empty. Only StepFailure is
// handled here; other exceptions, such as a failed allocation, pass on to the caller.
bool LoadSourceRange(const DocumentState &document, SessionState &session, QByteArray &previewStream, qint64 start,
                     qint64 size, bool forPreview,
                     qint32 kind, qint64 headerOffset, const std::function<void(QByteArrayView header)> &showVistaHeader)
{
    const BusyCursor busy(*session.host);
    ByteSource source;
    try {
        openSource(source, document.documentPath);
        if (kind == cacheLayout(CacheGeneration::Vista).kind && forPreview)
            passVistaHeader(source, headerOffset, showVistaHeader);
        appendRange(source, previewStream, start, effectiveSize(size));
        return true;
    } catch (const StepFailure &step) {
        session.errors.logFailure(step.failure, document.documentPath);
        return false;
    }
}

bool CopySourceRange(const DocumentState &document, SessionState &session, const QString &outputPath, qint64 start,
                     qint64 size, ExistingOutput existing)
{
    const BusyCursor busy(*session.host);
    std::unique_ptr<QFile> output;
    ByteSource source;
    try {
        output = createOutput(outputPath, existing);
        openSource(source, document.documentPath);
        copyRange(source, *output, start, effectiveSize(size));
        output->close();
        // Closing can fail too, and that shows only in the error state afterwards, so success is
        // reported only after this check.
        if (output->error() != QFileDevice::NoError)
            throw StepFailure{failureOf(code::CopyOutputClose)};
        return true;
    } catch (const StepFailure &step) {
        output.reset();
        session.errors.logFailure(step.failure, outputPath);
    } catch (const std::exception &e) {
        output.reset();
        session.errors.logError(code::Document, outputPath, exceptionText(e));
    }
    return false;
}

} // namespace glintra
