#pragma once
// Extracting many rows at once into a folder: every kind's bytes through the open document's
// readers, the files dated from the rows, the HTML report and the manifest beside them. The
// window adds its folder picker and questions around it; the CLI its summary.

#include "extract/written_file.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace glintra {

struct ViewerState;

struct ExtractionOptions {
    QString destination;   // an existing folder
    QString languageCode;  // the report's head ("DEU", "RUS", ...)
    // Which rows (list positions) to extract; unset: the checked rows.
    std::function<bool(int row)> selected;
    // Told after every selected row (the CLI's progress line).
    std::function<void(int done, int total)> afterRow;
};

struct ExtractedRow {
    int row = -1;                       // list position
    int reportRow = 0;                  // 1-based row number of the report
    std::optional<WrittenFile> file;    // nothing when no file was written
};

// A selected row for which no file was written, and why.
struct LeftOutRow {
    int row = -1;   // list position
    QString reason;
};

struct ExtractionOutcome {
    int selectedCount = 0;
    std::vector<ExtractedRow> rows;     // the rows the report shows, in order
    std::vector<int> droppedRows;       // rows whose range copy failed: no file, no report row
    // Every selected row without a written file, the dropped ones among them, in list order:
    // a row the report shows as an empty frame is missing from the folder all the same.
    std::vector<LeftOutRow> leftOut;
    bool singlePage = true;
    int reportPages = 0;                // page files of a paged report
    // A report or manifest file that could not be written ended the run; files already
    // written remain.
    std::optional<Failure> failure;
};

inline const QString kManifestName = QStringLiteral("manifest.csv");

// The body of the batch extraction, from counting the rows to closing the report: nothing is
// written when no row is selected. Failures of single rows are in state.errors.
ExtractionOutcome ExtractRows(ViewerState &state, const ExtractionOptions &options);

// One manifest line per written file: name, document, stream, offset, size, SHA-256. A later
// run into the same folder adds its lines to the manifest there.
QByteArray manifestLines(const std::vector<ExtractedRow> &rows, const QString &destination);

// The date text of a row as the list shows it, back to a time; invalid when it does not parse.
QDateTime parseRowDate(const QString &dateText);
// Sets the file's modification time (to the two seconds of DOS file times) without following
// a link; false when it cannot.
bool stampFileDate(const QString &path, const QDateTime &when);

} // namespace glintra
