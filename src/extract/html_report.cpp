/*
 * Builds the HTML of the extraction report and writes it into the destination folder. ReportTexts
 * turns rows and headings into markup, and ReportWriter streams that markup into one open file at
 * a time. Callers run start, then addRow with numbers rising from 1, then finish. A single-page
 * report stays in index.html from start to finish; a paged one opens index1.html, index2.html and
 * so on as rows arrive, and finish writes index.html with links to them. The markup pieces leave
 * tags open for the next piece, so header, rows, filler and footer must follow in that order.
 */
#include "extract/html_report.h"

#include "core/safe_write.h"
#include "extract/output_names.h"
#include "i18n/ui_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace glintra {

namespace {

enum ReportText : int { TxtExtractionReport = 57, TxtExtractedTo = 59 };

const QString kRule = QStringLiteral("<HR ALIGN='CENTER' WIDTH='80%'>");
// The .img-yes rule gives a blue frame to thumbnails that row() links to an existing original; the
// others keep the grey one.
const QString kStyleRules = QStringLiteral(
    "tr {vertical-align: middle;}td {align: center;}"
    "td img {background-color: #fff;border: 2px solid #a9a9a9;margin: 2px 2px 2px 2px;padding: 2px;}"
    ".img-yes img {background-color: #fff;border: 2px solid #6699FF;margin: 4px 6px 6px 6px;padding: 3px;}");

// The folder part of a path, as text: the comparison of the link rule is exact.
QString folderPart(const QString &path)
{
    // Keeps the trailing slash, so "D:/p/a.jpg" gives "D:/p/"; a bare name gives an empty string.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString fileNamePart(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A path as a URL reference: a name holding "?", "#", "%" or ":" would otherwise end the path,
// start a fragment, or read as a scheme (Windows 10 names entries "?a4ff82ba?2000...").
QString urlReference(const QString &path)
{
    // The slash is exempt from encoding so that folders stay separated: "p/a b?.jpg" becomes
    // "p/a%20b%3F.jpg". The result is plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/")));
}

// Only a regular file is an original: a nameless row's path is the document's folder itself.
bool originalExists(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0)) && QFileInfo(path).isFile();
}

} // namespace

// Works in one pass over the input, so the "&" of an entity just added is not escaped again. Both
// quote characters are covered because the report's attributes use either kind.
QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// For text in a script string that itself sits in an HTML attribute. The browser decodes the HTML
// first and the script second, so the escapes go on in the reverse order: O'Neil becomes O\'Neil,
// then O\&#39;Neil.
QString scriptEscaped(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '\'')
            out += QLatin1Char('\\') + QString(c);
        // A line break would end the script string early and break the handler.
        else if (u < 0x20 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return htmlEscaped(out);
}

ReportTexts::ReportTexts(const UiTexts &texts, const QString &languageCode) : texts_(texts)
{
    // Our report files are UTF-8 whatever the language, so every head says so; the languages
    // with a tag of their own keep it and their content language.
    const QString code = languageCode.toUpper();
    const QString charset = QStringLiteral("<META http-equiv=content-type content=text/html;charset=utf-8>");
    QString lang;
    if (code == QLatin1String("DEU"))
        lang = QStringLiteral("de");
    else if (code == QLatin1String("FRA"))
        lang = QStringLiteral("fr");
    else if (code == QLatin1String("ESN"))
        lang = QStringLiteral("es");
    if (code == QLatin1String("RUS")) {
        htmlTag_ = QStringLiteral("<HTML>");
        meta_ = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    } else if (!lang.isEmpty()) {
        htmlTag_ = QStringLiteral("<HTML lang=\"%1\">").arg(lang);
        meta_ = charset + QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"%1\" />").arg(lang);
    } else {
        htmlTag_ = QStringLiteral("<HTML>");
        meta_ = charset;
    }
}

// Leaves HEAD open so that callers can add their STYLE block; documentBanner closes it.
QString ReportTexts::headStart() const
{
    return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">")
        + htmlTag_ + QStringLiteral("<HEAD>") + meta_ + QStringLiteral("<TITLE>") + texts_.text(TxtExtractionReport)
        + QStringLiteral("</TITLE>");
}

// Pieces 7 to 13 of a page's head: the heading and the document's path.
static QString documentBanner(const UiTexts &texts, const QString &documentPath)
{
    return QStringLiteral("</HEAD><BODY><CENTER><H2>") + texts.text(TxtExtractionReport)
        + QStringLiteral("</H2></CENTER><DIV ALIGN='CENTER'>"
                         "<TABLE CELLSPACING=0 CELLPADDING=0 BORDER=0><TR><TD>&nbsp;</TD></TR><TR><TD><P><B>")
        + texts.text(TxtFile) + QStringLiteral(": ") + htmlEscaped(documentPath)
        + QStringLiteral("<BR>&nbsp;</B></P></TD></TR></TABLE>") + kRule;
}

// Ends inside an open TABLE that takes the cells of row(); pageFooter closes it.
QString ReportTexts::pageHeader(const QString &documentPath, const QString &title) const
{
    QString out = headStart() + QStringLiteral("<STYLE type=text/css>") + kStyleRules + QStringLiteral("</STYLE>")
        + documentBanner(texts_, documentPath);
    // The title goes in unescaped. addRow builds it from numbers and fixed signs; text from a
    // document would need htmlEscaped first.
    if (!title.isEmpty())
        out += QStringLiteral("<TABLE CELLSPACING=0 CELLPADDING=0 BORDER=0><TR><TD>&nbsp;</TD></TR><TR><TD><P><B>") + title
            + QStringLiteral("</B></P></TD></TR><TR><TD>&nbsp;</TD></TR></TABLE>");
    out += QStringLiteral("<TABLE CELLSPACING=0 CELLPADDING=0 BORDER=0><TR><TD>&nbsp;</TD></TR>"
                          "<TR><TD>&nbsp;</TD></TR></TABLE>")
        + kRule + QStringLiteral("<TABLE CELLSPACING=0 CELLPADDING=2 BORDER=0>");
    return out;
}

// Gives "12. name, date", "12. date" without a name, or "12." with neither. The text is still
// plain: row() escapes it.
QString reportCaption(const QString &number, const QString &name, const QString &date)
{
    QString caption = number + QLatin1Char('.');
    if (!name.isEmpty())
        caption += QLatin1Char(' ') + name;
    if (!date.isEmpty())
        caption += (name.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ")) + date;
    return caption;
}

QString ReportTexts::row(int rowNumber, const QString &outputPath, const QString &originalPath, const QString &label,
                         const QString &caption) const
{
    // Five cells make a table row: number 1 opens it, 5 closes it (5 % 5 is 0), 6 opens the next.
    // Numbers must therefore be consecutive, and since they run on across pages, a page has to
    // hold a multiple of five rows for the next one to start with an opening tag.
    const int column = rowNumber % 5;
    // A name read from a file may hold a NUL, which no path can: such an original is not there.
    const bool linked = originalExists(originalPath);
    QString out;
    if (column == 1)
        out += QStringLiteral("<TR>");
    out += QStringLiteral("<TD>");
    if (linked) {
        // An original in the same folder as the output is linked by its bare name, so the link
        // still works after the folder is moved; otherwise the full path is used.
        const QString target = folderPart(originalPath) == folderPart(outputPath) ? fileNamePart(originalPath) : originalPath;
        out += QStringLiteral("<div class=\"img-yes\"><a href=\"") + htmlEscaped(urlReference(target))
            + QStringLiteral("\" target=\"_BLANK\" onmouseover=\"window.status='") + scriptEscaped(label)
            + QStringLiteral("'; return true;\" onmouseout=\"window.status=''; return true;\">");
    }
    // Only the file name is written, so the browser looks for the image in the report's own
    // folder.
    out += QStringLiteral("<IMG SRC='") + htmlEscaped(urlReference(fileNamePart(outputPath))) + QStringLiteral("' ");
    // With no file to take its size from, the image gets a fixed frame that keeps its place in the
    // grid.
    if (outputPath.isEmpty() || !QFileInfo::exists(outputPath))
        out += QStringLiteral(" width='90' height='90' ");
    out += QStringLiteral("ALT='") + htmlEscaped(label) + QStringLiteral("'>");
    if (linked)
        out += QStringLiteral("</a></div>");
    // Inside the cell, so the grid of five keeps its shape.
    if (!caption.isEmpty())
        out += QStringLiteral("<BR><SMALL>") + htmlEscaped(caption) + QStringLiteral("</SMALL>");
    out += QStringLiteral("</TD>");
    if (column == 0)
        out += QStringLiteral("</TR>");
    return out;
}

// Completes the last table row: 7 rows leave 7 % 5 = 2 cells, so 3 empty ones and the closing tag
// follow. After a multiple of five, row() has already closed the row and nothing is added.
QString ReportTexts::rowFiller(int rowCount)
{
    const int r = rowCount % 5;
    if (r == 0)
        return {};
    return QStringLiteral("<TD>&nbsp;</TD>").repeated(5 - r) + QStringLiteral("</TR>");
}

// A rowCount of 0 leaves out the line with count and destination; addRow uses this for full pages
// that are not closed by finish.
QString ReportTexts::pageFooter(int rowCount, const QString &destination) const
{
    QString out = QStringLiteral("</TABLE>") + kRule + QStringLiteral("<TABLE><TR><TD><P><B>&nbsp;");
    if (rowCount > 0)
        out += texts_.text(TxtThumbnails) + QStringLiteral(": ") + QString::number(rowCount) + QStringLiteral(". ")
            + texts_.text(TxtExtractedTo) + QLatin1Char(' ') + htmlEscaped(destination);
    out += QStringLiteral("</B></P></TD></TR></TABLE>") + kRule + QStringLiteral("</DIV></BODY></HTML>");
    return out;
}

QString ReportTexts::pageIndex(const QString &documentPath, int totalRows, int rowsPerPage, int pageCount,
                               const QString &destination) const
{
    QString out = headStart() + QStringLiteral("<STYLE type=text/css>") + kStyleRules
        + QStringLiteral("body {font-family: Arial, sans-serif; font-size: 14pt; }a:link { color: blue; }"
                         "a:visited { color: green; }a:active { color: #FF6666; }a:hover { color: red; }</STYLE>")
        + documentBanner(texts_, documentPath);
    out += QStringLiteral("<TABLE CELLSPACING=0 CELLPADDING=0 BORDER=0><TR><TD>&nbsp;</TD></TR><TR><TD><P><B>&nbsp;")
        + texts_.text(TxtThumbnails) + QStringLiteral(": ") + QString::number(totalRows) + QStringLiteral(". ")
        + texts_.text(TxtExtractedTo) + QLatin1Char(' ') + htmlEscaped(destination)
        + QStringLiteral("</B></P></TD></TR><TR><TD>&nbsp;</TD></TR></TABLE>") + kRule
        + QStringLiteral("<center><table cellspacing='0' cellpadding='0' border=0>");
    // With 250 rows at 100 a page, page 3 covers 201 to min(300, 250) = 250. The link name must
    // match the one addRow gives its page files.
    for (int i = 1; i <= pageCount; ++i) {
        const int first = (i - 1) * rowsPerPage + 1;
        const int last = std::min(i * rowsPerPage, totalRows);
        out += QStringLiteral("<TR BGCOLOR='#000000'><TD><table width=100% cellspacing='1' cellpadding='10' border=0>"
                              "<tr><td bgColor='#e3e7ee'><a href='index%1.html' target='_BLANK'>")
                   .arg(i)
            + texts_.text(TxtPage) + QStringLiteral(" #%1 (%2 - %3)</a></td></tr></table></td></tr>").arg(i).arg(first).arg(last);
    }
    out += QStringLiteral("</table></center></body></html>");
    return out;
}

// The destination gets its trailing separator here because openFile appends file names directly.
// No file is opened before start or the first addRow.
ReportWriter::ReportWriter(ReportTexts texts, QString destination, QString documentPath, bool singlePage, int listRows)
    : texts_(std::move(texts)), destination_(withTrailingSeparator(destination)), documentPath_(std::move(documentPath)),
      singlePage_(singlePage), listRows_(listRows)
{
}

ReportWriter::~ReportWriter() = default;

std::optional<Failure> ReportWriter::openFile(const QString &name, const QString &text, int createCode, int writeCode)
{
    file_ = ReplacingFile::create(destination_ + name);
    if (!file_)
        return failureOf(createCode, destination_ + name);
    // Converted before writing because write() counts bytes, not characters: "ü" is one character
    // but two bytes in UTF-8.
    const QByteArray bytes = text.toUtf8();
    if (file_->file().write(bytes) != bytes.size())
        return failureOf(writeCode, destination_ + name);
    return std::nullopt;
}

std::optional<Failure> ReportWriter::closeFile(const QString &text, int writeCode, int closeCode)
{
    const QByteArray bytes = text.toUtf8();
    // The path is copied first, as file_ is gone by the time a failure is reported. The commit
    // runs only after a complete write, and the reset happens either way: an empty file_ is what
    // tells addRow to open the next page.
    const QString name = file_->path();
    const bool written = file_->file().write(bytes) == bytes.size();
    const bool flushed = written && file_->commit();
    file_.reset();
    if (!written)
        return failureOf(writeCode, name);
    if (!flushed)
        return failureOf(closeCode, name);
    return std::nullopt;
}

std::optional<Failure> ReportWriter::start()
{
    // A paged report opens nothing yet, because a page's title needs the number of its first row.
    if (!singlePage_)
        return std::nullopt;
    return openFile(QStringLiteral("index.html"), texts_.pageHeader(documentPath_, QString()), code::ReportCreateSingle,
                    code::ReportWriteHeader);
}

std::optional<Failure> ReportWriter::addRow(int rowNumber, const QString &outputPath, const QString &originalPath,
                                            const QString &label, const QString &caption)
{
    // The last number passed in serves as the total in finish, which holds only while rows are
    // numbered from 1 without gaps.
    totalRows_ = rowNumber;
    if (!singlePage_ && !file_) {
        // With 100 rows a page and 250 in the list, page 2 is titled "#101 - #200" (250 < 200 is
        // false) and page 3 "#201 - ..." (250 < 300). With exactly 300, page 3 shows "#201 -
        // #300".
        const QString title = listRows_ < pageNumber_ * kRowsPerPage
            ? QStringLiteral("#%1 - ...").arg(rowNumber)
            : QStringLiteral("#%1 - #%2").arg(rowNumber).arg(rowNumber + kRowsPerPage - 1);
        if (auto failure = openFile(QStringLiteral("index%1.html").arg(pageNumber_), texts_.pageHeader(documentPath_, title),
                                    code::ReportCreatePage, code::ReportWritePage))
            return failure;
        ++pagesCreated_;
    }
    // In paged mode a page is open by now, so this catches a single-page report whose start was
    // not called or failed to create the file.
    if (!file_)
        return failureOf(code::ReportWriteRow);
    // A row that cannot be written is left out; the run goes on.
    file_->file().write(texts_.row(rowNumber, outputPath, originalPath, label, caption).toUtf8());
    if (singlePage_)
        return std::nullopt;
    // A full page is closed at once, not when the next row comes. If the list ends exactly here,
    // finish finds no open page and goes straight to the index.
    if (++rowsOnPage_ == kRowsPerPage) {
        if (auto failure = closeFile(ReportTexts::rowFiller(kRowsPerPage) + texts_.pageFooter(0, destination_),
                                     code::ReportWriteFooter, code::ReportFlushPage))
            return failure;
        ++pageNumber_;
        rowsOnPage_ = 0;
    }
    return std::nullopt;
}

std::optional<Failure> ReportWriter::finish()
{
    if (singlePage_) {
        if (!file_)
            return failureOf(code::ReportCloseLast);
        return closeFile(ReportTexts::rowFiller(totalRows_) + texts_.pageFooter(totalRows_, destination_),
                         code::ReportFlushPage, code::ReportCloseLast);
    }
    // A last page that is only partly filled is still open; its footer gives the rows on that
    // page, while the total appears in the index.
    if (file_) {
        if (auto failure = closeFile(ReportTexts::rowFiller(rowsOnPage_) + texts_.pageFooter(rowsOnPage_, destination_),
                                     code::ReportFlushPage, code::ReportCloseLast))
            return failure;
    }
    // Written last because the row total and the number of pages are known only now.
    if (auto failure = openFile(QStringLiteral("index.html"),
                                texts_.pageIndex(documentPath_, totalRows_, kRowsPerPage, pagesCreated_, destination_),
                                code::ReportCreatePage, code::ReportWritePage))
        return failure;
    // openFile has already written the whole index, so the empty text adds nothing and this call
    // just commits the file.
    return closeFile(QString(), code::ReportWriteRow, code::ReportCloseIndex);
}

} // namespace glintra
