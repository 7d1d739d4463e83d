#pragma once
// The table of translatable texts. Code fetches a text by index each time it builds a
// message, so a language switch reaches every later message.

#include <QString>
#include <QStringList>

namespace glintra {

// The texts code refers to by name; the numbers are the lines of a language file.
enum UiTextId : int {
    TxtProductName = 0, TxtErrorsList = 1, TxtNumber = 2, TxtOriginalName = 3, TxtModified = 4,
    TxtFile = 5, TxtFatalError = 35, TxtSec = 38, TxtImageDimension = 40, TxtDetails = 48,
    TxtImageView = 56, TxtWhiteImageHint = 58, TxtSize = 60, TxtThumbnailCacheFiles = 66, TxtAllFiles = 67,
    TxtFileName = 71, TxtDirectoryName = 72, TxtVersion = 73, TxtThumbnails = 74,
    TxtMoreDetails = 86, TxtEntryHeader = 87,
    TxtFileHeader = 88, TxtFileInfo = 89, TxtThumbnailInfo = 90, TxtImageInfo = 92,
    TxtThumbnailHeader = 93, TxtFileExtension = 94, TxtExternalFileReference = 95, TxtInternalFileKey = 96,
    TxtImageDataAbsent = 97, TxtContainedIn = 98, TxtSomeErrors = 99,
    TxtAvailableMaxSize = 102, TxtNoImage = 103, TxtSizeInfo = 104, TxtFileDetails = 28,
    TxtShowHiddenFiles = 108,
};

class UiTexts {
public:
    static constexpr int Count = 110;
    // Longest line taken as one text; the rest of a longer line counts as the next line.
    static constexpr int MaxLineLength = 4094;

    UiTexts();

    const QString &text(int n) const { return texts_[n]; }
    const QString &operator()(int n) const { return text(n); }
    void setText(int n, const QString &t) { texts_[n] = t; }

    static const char *englishDefault(int n);

    // Refills the table: English defaults, then, unless the code is ENU, the lines of
    // "<folder>/<code>.lang". A missing or unreadable file leaves the English texts.
    bool loadLanguage(const QString &code, const QString &folder);
    // The same from the bytes of a language file (UTF-8).
    void applyLanguageFile(const QByteArray &content);
    void resetToEnglish();

private:
    QStringList texts_;
};

} // namespace glintra
