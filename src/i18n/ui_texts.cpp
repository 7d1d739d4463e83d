/*
 * Holds the program's texts in two parallel lists, one with the menus' accelerator marks and one
 * without, under the same numbers. The English table fills both lists, then a language file writes
 * over them line by line, so a text the file does not reach stays English. Each change goes to
 * both lists together, which keeps text(n) and menuText(n) in step. Lookups and setText rely on
 * the lists having Count entries, which the constructor provides.
 */
#include "i18n/ui_texts.h"

#include <QFile>
#include <QDir>

#include <iterator>

namespace glintra {

namespace {
// A text's place here is its number: "Error" is entry 31, the value of TxtError. A lost comma
// would join two neighbouring literals and leave the table one short, which the assertion below
// stops at compile time; it cannot notice two entries swapped. New texts go at the end, with Count
// raised to match.
const char *const kEnglish[] = {
    "Glintra",
    "Errors List",
    "Number",
    "Original Name",
    "Modified",
    "&File",
    "&Actions",
    "&Help",
    "&Open",
    "E&xit",
    "Best Fit",
    "Actual Size",
    "Rotate Left",
    "Rotate Right",
    "Create a &Desktop Icon",
    "Create a &Quick Launch Icon",
    "&Extract Checked Files",
    "&Open Selected File",
    "&Invert Selection",
    "Select &All",
    "&Help",
    "&Online Support",
    "&About...",
    "&UnSelect All",
    "Extract Selected &File",
    "Open Selected File &with...",
    "File &Locator",
    "&Thumbs.db Show",
    "File Details",
    "Original File &View",
    "&Language",
    "Error",
    "Unable to create a desktop icon",
    "Operation complete",
    "Unable to create a Quick Launch icon",
    "Fatal error",
    "Brute Force Attack",
    "Sorry!",
    "sec",
    "Files",
    "Image dimension",
    "Created",
    "Clear list?",
    "Thumbs.db files",
    "Time",
    "Root",
    "Folders",
    "Warning",
    "Details",
    "file length non multiple 512",
    "header signature error",
    "missing end of file",
    "unrecognized header",
    "file length error",
    "header error",
    "length error",
    "Image View",
    "Thumbnails extraction report",
    "If you see white image - view with external image viewer, please",
    "Extracted to",
    "Size",
    "Select Root Directory",
    "Collect All Thumbs.db from Selected Root Directory",
    "Double Click or Drag and Drop for Viewing File",
    "Do you want to open destination folder?",
    "Run HTML File",
    "Thumbnail cache files",
    "All files",
    "Document is corrupt - size is too small",
    "Do you want to see error details?",
    "Swap and Hibernation files",
    "File Name",
    "Directory Name",
    "Version",
    "Thumbnails",
    "Error when Opening Recycle Bin File",
    "Location",
    "Deleted",
    "Root Entry modify timestamp",
    "Do you really want to terminate search?",
    "STOP",
    "Found",
    "&Move Selected File To",
    "&Copy Selected File To",
    "S&hred Selected File",
    "Confirm File Overwrite",
    "More Details",
    "Entry Header",
    "File Header",
    "File Info",
    "Thumbnail Info",
    "Thumbnail Details",
    "Image Info",
    "Thumbnail Header",
    "File Extension",
    "External File Reference",
    "Internal File Key",
    "Image Data is absent",
    "Contained in",
    "Some error(s) occures, see File Details",
    "Shred Temporary Files?",
    "Some Files not Deleted",
    "Available Max Size",
    "No Image",
    "Size Info",
    "File &Carving",
    "Page",
    "Do &not show hidden files and folders",
    "S&how hidden files and folders",
    "Confirm File Shred",
    "Windows &Search Database...",
    "Original Path",
    "Original Size",
    "Original Modified",
    "Named by Windows Search",
    "by the id reversed",
    "Show &Entries Without Image Data",
    "&View",
    "Show Field &Column",
    "Generation",
    "Windows Vista or later, on a network share (no Catalog)",
    "Entries usually passed over, listed",
    "Entries passed over (no image data, or no name)",
    "Entries past the slot count the header states",
    "Damaged entry: its data size reaches past the entry",
    "Entry slot past the slot count the file header states",
    "Checksums",
    "Header checksum",
    "Data checksum",
    "computed",
    "the image ends before its data size",
    "cache header is cut short",
    "cache holds no entries with image data",
    "the first entry's offset %1 lies past the end of the file",
    "no cache entry at offset %1, where the first should be",
    "cache holds no entries",
    "index header cannot be read",
    "index holds no used entries",
    "the first Catalog entry is damaged",
    "Catalog holds no entries",
    "Tools",
    "No such file",
    "Is a folder",
    "Permission denied",
    "not a regular file or a disk",
    "not a recognised thumbnail file",
    "Windows 8 before its release (cache version 26)",
    "Windows 8 before its release (cache version 28)",
    "Windows 8.1 (cache version 31)",
    "Windows 10 or 11 (cache version 32)",
    "Windows 8.1 (index version 31)",
    "Windows 10 or 11 (index version 32)",
    "Refused: %1 is the file itself.",
    "Refused: %1 is a symbolic link or not a regular file; nothing was written through it.",
    "Offset",
    "Cancel",
    "Images found",
    "Time left",
    "Start Offset",
    "End Offset",
    "no Catalog stream",
    "Catalog header cannot be read",
    "cache format version %1 is not supported yet",
    "index format version %1 is not supported yet",
};
// The language files' lines follow this table one for one.
static_assert(std::size(kEnglish) == UiTexts::Count, "one English text per table line");
} // namespace

// Checks the range itself: a number outside 0 to Count - 1, such as kNoText, gives an empty
// string, not a null pointer.
const char *UiTexts::englishDefault(int n)
{
    return (n >= 0 && n < Count) ? kEnglish[n] : "";
}

// The lists must be full before the first lookup, because text() and menuText() index them
// directly.
UiTexts::UiTexts()
{
    resetToEnglish();
}

// Judges each '&' by the character after it: "Save && E&xit" becomes "Save & Exit".
QString UiTexts::withoutAccelerator(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // After the last character a null one stands in. It is neither '&' nor a letter or digit,
        // so an '&' at the very end is kept.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // Steps onto the second '&', which the append below writes, so it cannot also start a mark
        // of its own. "&&&File" gives "&File": one '&' from the pair, then a mark dropped before
        // the F.
        if (text[i] == QLatin1Char('&') && next == QLatin1Char('&'))
            ++i;
        else if (text[i] == QLatin1Char('&') && next.isLetterOrNumber())
            continue;
        out += text[i];
    }
    return out;
}

// n must lie within 0 to Count - 1, as the lists do not grow here.
void UiTexts::setText(int n, const QString &t)
{
    menuTexts_[n] = t;
    texts_[n] = withoutAccelerator(t);
}

// References got from text() or menuText() must not be kept across this call, since it destroys
// the strings they refer to.
void UiTexts::resetToEnglish()
{
    texts_.clear();
    menuTexts_.clear();
    texts_.reserve(Count);
    menuTexts_.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        menuTexts_ << QString::fromUtf8(kEnglish[i]);
        texts_ << withoutAccelerator(menuTexts_.back());
    }
}

// Starts at entry 0 and does not reset the table: 100 lines set texts 0 to 99 and leave the others
// as they were. An empty line sets an empty text, but a newline at the very end starts no further
// one.
void UiTexts::applyLanguageFile(const QByteArray &content)
{
    int k = 0;
    qsizetype pos = 0;
    while (pos < content.size() && k < Count) {
        qsizetype end = content.indexOf('\n', pos);
        const qsizetype lineEnd = end < 0 ? content.size() : end;
        QByteArray line = content.mid(pos, lineEnd - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        // Text mode drops CR before LF; a line longer than the limit continues as the next text.
        if (line.size() > MaxLineLength) {
            // The limit counts bytes, not characters. A line of 5000 bytes puts 4094 into text k
            // and 906 into text k + 1, and each later line lands one text further on.
            setText(k++, QString::fromUtf8(line.left(MaxLineLength)));
            pos += MaxLineLength;
            continue;
        }
        setText(k++, QString::fromUtf8(line));
        pos = end < 0 ? content.size() : end + 1;
    }
}

// The reset comes first, so an early return leaves the table in full English and a short file is
// not filled up with the previous language. The result is true on each path and does not tell
// whether a file was read.
bool UiTexts::loadLanguage(const QString &code, const QString &folder)
{
    resetToEnglish();
    if (code.toUpper() == QLatin1String("ENU"))
        return true;
    // The file name takes the code as the caller wrote it, so "deu" and "DEU" are different files
    // where the file system minds case.
    QFile file(QDir(folder).filePath(code + QStringLiteral(".lang")));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Only the first Count lines are texts: a file of any size costs no more than they can.
    applyLanguageFile(file.read(qint64(Count) * (MaxLineLength + 2)));
    return true;
}

} // namespace glintra
