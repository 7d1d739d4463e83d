#include "viewer/range_reader.h"

#include "model/viewer_state.h"
#include "core/safe_write.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace glintra {

namespace {

constexpr qint64 kBlockSize = 4096;
// A record's size field may claim gigabytes of a swap or hibernation file; no picture needs
// more than this in memory, and the decoder refuses larger pictures anyway.
constexpr qint64 kMaxStreamRange = qint64(256) << 20;

struct StepFailure {
    int code;
};

class BusyCursor {
public:
    explicit BusyCursor(ViewHost &host) : host_(host) { host_.setBusyCursor(true); }
    ~BusyCursor() { host_.setBusyCursor(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    ViewHost &host_;
};

qint64 effectiveSize(qint64 size)
{
    return size == 0 ? kDefaultRangeSize : size;
}

void openSource(QFile &source)
{
    if (!source.open(QIODevice::ReadOnly))
        throw StepFailure{ErrOpen};
}

void seekTo(QFile &file, qint64 position)
{
    // A negative position is refused by the platform too; checked here so no device sees it.
    if (position < 0 || !file.seek(position))
        throw StepFailure{ErrSeek};
}

void closeSource(QFile &source, int code)
{
    source.close();
    if (source.error() != QFileDevice::NoError)
        throw StepFailure{code};
}

void passVistaHeader(QFile &source, qint64 headerOffset, const std::function<void(QByteArrayView)> &show)
{
    seekTo(source, headerOffset);
    const QByteArray header = source.read(kVistaEntryHeaderSize);
    if (header.size() != kVistaEntryHeaderSize)
        throw StepFailure{ErrSeek};
    if (show)
        show(QByteArrayView(header));
}

void appendRange(QFile &source, QByteArray &stream, qint64 start, qint64 size)
{
    seekTo(source, start);
    size = std::min(size, kMaxStreamRange);
    stream.reserve(stream.size() + std::clamp<qint64>(source.size() - start, 0, std::max<qint64>(size, 0)));
    for (qint64 appended = 0; appended < size;) {
        const qint64 begin = stream.size();
        const qint64 block = std::min(kBlockSize, size - appended);
        stream.resize(begin + block);
        const qint64 n = source.read(stream.data() + begin, block);
        stream.resize(begin + std::max<qint64>(n, 0));
        if (n < 0)
            throw StepFailure{ErrRead};
        if (n == 0)
            break;
        appended += n;
    }
}

void writeAll(QFile &output, const char *data, qint64 n, int code)
{
    // Flushed per block so that a full disk shows as the write that failed.
    if (output.write(data, n) != n || !output.flush())
        throw StepFailure{code};
}

void copyRange(QFile &source, QFile &output, qint64 start, qint64 size)
{
    seekTo(source, start);
    if (size <= 0)
        return;
    char block[kBlockSize];
    for (qint64 copied = 0;;) {
        const qint64 n = source.read(block, kBlockSize);
        if (n < 0)
            throw StepFailure{ErrRead};
        if (n == 0)
            return;
        if (copied + n < size) {
            writeAll(output, block, n, kErrCopyWriteBlock);
            copied += n;
            continue;
        }
        writeAll(output, block, size - copied, kErrCopyWriteLast);
        return;
    }
}

} // namespace

bool LoadSourceRange(ViewerState &state, QByteArray &previewStream, qint64 start, qint64 size, bool forPreview,
                     qint32 kind, qint64 headerOffset, const std::function<void(QByteArrayView header88)> &showVistaHeader)
{
    const BusyCursor busy(*state.host);
    QFile source(state.documentPath);
    try {
        openSource(source);
        if (kind == kVistaEntryKind && forPreview)
            passVistaHeader(source, headerOffset, showVistaHeader);
        appendRange(source, previewStream, start, effectiveSize(size));
        closeSource(source, ErrClose);
        return true;
    } catch (const StepFailure &failure) {
        source.close();
        state.errors.logError(failure.code, state.documentPath, QString());
        return false;
    }
}

bool CopySourceRange(ViewerState &state, const QString &outputPath, qint64 start, qint64 size)
{
    const BusyCursor busy(*state.host);
    std::unique_ptr<QFile> output;
    QFile source(state.documentPath);
    try {
        output = createOutputFile(outputPath);
        if (!output)
            throw StepFailure{ErrCreate};
        openSource(source);
        copyRange(source, *output, start, effectiveSize(size));
        closeSource(source, kErrCopySourceClose);
        closeSource(*output, kErrCopyOutputClose);
        return true;
    } catch (const StepFailure &failure) {
        source.close();
        output.reset();
        state.errors.logError(failure.code, outputPath, QString());
    } catch (const std::exception &e) {
        source.close();
        output.reset();
        state.errors.logError(ErrDocument, outputPath, exceptionText(e));
    }
    return false;
}

} // namespace glintra
