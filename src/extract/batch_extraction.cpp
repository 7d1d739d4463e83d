#include "extract/batch_extraction.h"

#include "core/filetime.h"
#include "core/path_bytes.h"
#include "core/safe_write.h"
#include "extract/cache_export.h"
#include "extract/html_report.h"
#include "extract/output_names.h"
#include "extract/row_export.h"
#include "model/list_sort.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"
#include "viewer/search_names.h"
#include "viewer/thumbsdb_document.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace glintra {

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString fileNamePart(const QString &path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// The report's label and original path of a row.
struct RowLabel {
    QString label;
    QString originalPath;
    QString caption; // the line under the picture
};

RowLabel rowLabel(const DocumentState &document, const WindowPanels &panels, const UiTexts &texts, const ThumbnailRow &row,
                  const QString &documentFolder)
{
    const qint32 kind = row.record->kind;
    const bool nameless = kind == cacheLayout(CacheGeneration::Vista).kind || kind == indexLayout(IndexGeneration::Vista).kind;
    const QString name = nameless ? QString() : row.subItems.value(0);
    const QString date = row.subItems.value(1);
    RowLabel out;
    out.label = name;
    if (!date.isEmpty())
        out.label += QStringLiteral(". ") + StripSortMark(panels.columnCaptions[2]) + QStringLiteral(": ") + date;
    // A name with a folder in it is resolved against the document's folder, never the working
    // folder; a row without a name has no original.
    if (!name.isEmpty())
        out.originalPath = fileNamePart(name) == name ? documentFolder + name : QDir(documentFolder).filePath(name);
    // The file a search database names for the row: a Windows path, so shown, not linked.
    QString captionName = name == kNoNameText ? QString() : name;
    if (row.record) {
        if (const auto match = SearchMatchForRecord(document, *row.record)) {
            out.label += QStringLiteral(". ") + texts.text(TxtOriginalPath) + QStringLiteral(": ") + match.file->path;
            if (captionName.isEmpty())
                captionName = match.file->path;
        }
    }
    out.caption = reportCaption(row.caption.toString(), captionName, date);
    return out;
}

// The progress display advances once per percent, whatever the number of rows.
class PercentSteps {
public:
    PercentSteps(Progress &progress, int count) : progress_(progress), step_(count / 100) {}
    void advance()
    {
        if (!progress_.active() || ++counter_ < step_)
            return;
        counter_ = 0;
        ++percent_;
        if (progress_.position() < percent_)
            progress_.set(std::min(percent_, 100));
    }

private:
    Progress &progress_;
    int step_;
    int counter_ = 0;
    int percent_ = 0;
};

const QByteArray kManifestHeading = QByteArrayLiteral("file,document,stream,offset,size,sha256\n");
// Read at a time when an earlier manifest is carried over.
constexpr qint64 kManifestChunk = 1 << 20;

// Copies the lines of the manifest an earlier run left at path into to, after the heading it
// has written. Nothing there: nothing to copy. A link, a folder, a FIFO or a file that is not a
// manifest at that name is a failure: it stays as it is, and so do its lines.
std::optional<Failure> carryEarlierManifest(const QString &path, QFile &to)
{
    const int fd = openPath(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : std::optional(failureOf(code::Create, path));
    QFile from;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !from.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failureOf(code::Create, path + QStringLiteral(": not a manifest"));
    }
    // An empty file holds nothing to lose.
    if (st.st_size == 0)
        return std::nullopt;
    if (from.read(kManifestHeading.size()) != kManifestHeading)
        return failureOf(code::Create, path + QStringLiteral(": not a manifest"));
    // Bounded by the size it had when opened: a file that grows meanwhile is not followed.
    qint64 left = qint64(st.st_size) - kManifestHeading.size();
    char last = '\n';
    while (left > 0) {
        const QByteArray chunk = from.read(std::min(left, kManifestChunk));
        if (chunk.isEmpty())
            break;
        if (to.write(chunk) != chunk.size())
            return failureOf(code::CopyWriteBlock, path);
        last = chunk.back();
        left -= chunk.size();
    }
    // An earlier run stopped in mid-line: the next line still starts on its own.
    if (last != '\n' && to.write("\n", 1) != 1)
        return failureOf(code::CopyWriteBlock, path);
    return std::nullopt;
}

// The manifest grows with every run into the folder, so every file there keeps its line. It is
// written anew under a fresh name and renamed over the old one: a manifest.csv hard-linked from
// outside the folder is never written through.
std::optional<Failure> writeManifest(const QString &path, const QByteArray &lines)
{
    auto manifest = ReplacingFile::create(path);
    if (!manifest)
        return failureOf(code::Create, path);
    QFile &file = manifest->file();
    if (file.write(kManifestHeading) != kManifestHeading.size())
        return failureOf(code::CopyWriteBlock, path);
    if (auto failure = carryEarlierManifest(path, file))
        return failure;
    if (file.write(lines) != lines.size() || !manifest->commit())
        return failureOf(code::CopyWriteBlock, path);
    return std::nullopt;
}

} // namespace

QDateTime parseRowDate(const QString &dateText)
{
    const QLocale locale;
    return locale.toDateTime(dateText, fileTimeDateFormat(locale) + QLatin1Char(' ') + fileTimeTimeFormat(locale));
}

bool stampFileDate(const QString &path, const QDateTime &when)
{
    if (!when.isValid())
        return false;
    qint64 seconds = when.toSecsSinceEpoch();
    seconds -= seconds & 1; // DOS file times keep even seconds
    struct timeval times[2];
    times[0].tv_sec = time_t(seconds);
    times[0].tv_usec = 0;
    times[1] = times[0];
    // lutimes: a link put in the file's place is never followed.
    return ::lutimes(pathBytes(path).constData(), times) == 0;
}

QByteArray manifestLines(const std::vector<ExtractedRow> &rows, const QString &destination)
{
    const QString folder = withTrailingSeparator(destination);
    QString out;
    for (const ExtractedRow &row : rows) {
        if (!row.file)
            continue;
        const WrittenFile &f = *row.file;
        const QString name = f.path.startsWith(folder) ? f.path.mid(folder.size()) : f.path;
        out += csvField(name) + QLatin1Char(',') + csvField(f.source) + QLatin1Char(',') + csvField(f.stream) + QLatin1Char(',')
            + (f.offset >= 0 ? QString::number(f.offset) : QString()) + QLatin1Char(',') + QString::number(f.size)
            + QLatin1Char(',') + QString::fromLatin1(f.sha256.toHex()) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

ExtractionOutcome ExtractRows(ViewerState &state, const ExtractionOptions &options)
{
    ExtractionOutcome outcome;
    const auto selected = [&](int i) {
        const ThumbnailRow &row = state.list.row(i);
        return row.record && (options.selected ? options.selected(i) : row.checked);
    };
    for (int i = 0; i < state.list.rowCount(); ++i) {
        if (selected(i))
            ++outcome.selectedCount;
        if (i % 4096 == 0)
            state.progress->pump();
    }
    if (outcome.selectedCount == 0)
        return outcome;

    const QString destination = withTrailingSeparator(options.destination);
    const QString documentFolder = withTrailingSeparator(QFileInfo(state.documentPath).absolutePath());
    state.errors.clear();
    outcome.singlePage = outcome.selectedCount <= kSinglePageRows;
    state.progress->begin(0, 100);
    ReportWriter report(ReportTexts(state.texts, options.languageCode), destination, state.documentPath, outcome.singlePage,
                        state.list.rowCount());
    outcome.failure = report.start();
    RowExporter exporter(state, state, destination, RowExporter::Purpose::Batch);
    PercentSteps steps(*state.progress, outcome.selectedCount);
    int reportRow = 0;
    int done = 0;
    for (int i = 0; i < state.list.rowCount() && !outcome.failure; ++i) {
        if (!selected(i))
            continue;
        const ThumbnailRow &row = state.list.row(i);
        state.currentItem = row.record.get();
        const RowExport result = exporter.exportRow(i);
        if (options.afterRow)
            options.afterRow(++done, outcome.selectedCount);
        if (!result.file)
            outcome.leftOut.push_back({i, result.reason.isEmpty() ? QStringLiteral("no file was written") : result.reason});
        if (result.dropped) {
            outcome.droppedRows.push_back(i);
            continue;
        }
        if (result.file && !row.subItems.value(1).isEmpty())
            stampFileDate(result.file->path, parseRowDate(row.subItems.value(1)));
        ExtractedRow done{i, ++reportRow, result.file};
        const RowLabel label = rowLabel(state, state, state.texts, row, documentFolder);
        outcome.failure = report.addRow(reportRow, result.file ? result.file->path : result.triedPath, label.originalPath,
                                        label.label, label.caption);
        outcome.rows.push_back(std::move(done));
        steps.advance();
        state.progress->pump();
    }
    exporter.close();
    if (!outcome.failure)
        outcome.failure = report.finish();
    outcome.reportPages = report.pagesCreated();
    QString manifestPath = destination + kManifestName;
    if (auto failure = writeManifest(manifestPath, manifestLines(outcome.rows, destination)); failure && !outcome.failure)
        outcome.failure = failure;
    state.progress->set(state.progress->maximum());
    state.progress->end();
    return outcome;
}

} // namespace glintra
