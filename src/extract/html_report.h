#pragma once
// The HTML report of an extraction: one page "index.html" up to 500 rows, above that pages of
// 300 rows (index1.html, index2.html, ...) and a page index in "index.html". The builders are
// pure; the writer puts their texts into files in the order the report reads.

#include "core/failure.h"

#include <QString>

#include <memory>
#include <optional>

namespace glintra {

class ReplacingFile;
class UiTexts;

inline constexpr int kSinglePageRows = 500;
inline constexpr int kRowsPerPage = 300;

namespace code {
// Report files; each ends the extraction, except a row that cannot be written.
inline constexpr int ReportCreateSingle = 601;
inline constexpr int ReportWriteHeader = 602;
inline constexpr int ReportCreatePage = 603;
inline constexpr int ReportWritePage = 604;
inline constexpr int ReportWriteRow = 605;
inline constexpr int ReportWriteFooter = 606;
inline constexpr int ReportClosePage = 607;
inline constexpr int ReportFlushPage = 608;
inline constexpr int ReportCloseLast = 609;
inline constexpr int ReportCloseIndex = 610;
} // namespace code

// Texts from documents and file names, made harmless in markup.
QString htmlEscaped(const QString &text);
// A label inside the single-quoted status script, then escaped for its attribute.
QString scriptEscaped(const QString &text);
// The line under a picture: the list's number, name and date ("12. name, date"), each part
// left out when empty.
QString reportCaption(const QString &number, const QString &name, const QString &date);

// The report's texts for one language (the three-letter code, any case).
class ReportTexts {
public:
    ReportTexts(const UiTexts &texts, const QString &languageCode);

    QString pageHeader(const QString &documentPath, const QString &title) const;
    // outputPath empty: no file was written for the row. A caption (the row's number, name and
    // date) shows under the picture, so the names can be read without pointing at each one.
    QString row(int rowNumber, const QString &outputPath, const QString &originalPath, const QString &label,
                const QString &caption = QString()) const;
    static QString rowFiller(int rowCount);
    QString pageFooter(int rowCount, const QString &destination) const;
    QString pageIndex(const QString &documentPath, int totalRows, int rowsPerPage, int pageCount,
                      const QString &destination) const;

private:
    QString headStart() const;
    const UiTexts &texts_;
    QString htmlTag_;
    QString meta_;
};

class ReportWriter {
public:
    // singlePage: the rows to come are at most kSinglePageRows; listRows names the last page's
    // title. A single-page report's file is created at once.
    ReportWriter(ReportTexts texts, QString destination, QString documentPath, bool singlePage, int listRows);
    ~ReportWriter();

    std::optional<Failure> start();
    // One image cell; a page opens before its first row and closes after its 300th.
    std::optional<Failure> addRow(int rowNumber, const QString &outputPath, const QString &originalPath,
                                  const QString &label, const QString &caption = QString());
    std::optional<Failure> finish();
    int pagesCreated() const { return pagesCreated_; }

private:
    std::optional<Failure> openFile(const QString &name, const QString &text, int createCode, int writeCode);
    std::optional<Failure> closeFile(const QString &text, int writeCode, int closeCode);

    ReportTexts texts_;
    QString destination_, documentPath_;
    bool singlePage_;
    int listRows_;
    int pageNumber_ = 1;
    int rowsOnPage_ = 0;
    int totalRows_ = 0;
    int pagesCreated_ = 0;
    // Each page is written under a fresh name and renamed over its name when closed: an
    // index.html linked from outside the folder is never written through.
    std::unique_ptr<ReplacingFile> file_;
};

} // namespace glintra
