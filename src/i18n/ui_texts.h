#pragma once
// The table of translatable texts. Code fetches a text by index each time it builds a
// message, so a language switch reaches every later message.

#include <QString>
#include <QStringList>

namespace glintra {

// No text: a control keeps what it has.
inline constexpr int kNoText = -1;

// The texts code refers to by name; the numbers are the lines of a language file, so they
// never change.
enum UiTextId : int {
    TxtProductName = 0, TxtErrorsList = 1, TxtNumber = 2, TxtOriginalName = 3, TxtModified = 4,
    TxtFile = 5, TxtActions = 6, TxtHelpMenu = 7, TxtOpen = 8, TxtExit = 9, TxtBestFit = 10, TxtActualSize = 11,
    TxtRotateLeft = 12, TxtRotateRight = 13, TxtCreateDesktopIcon = 14, TxtCreateQuickLaunchIcon = 15,
    TxtExtractCheckedFiles = 16, TxtOpenSelectedFile = 17, TxtInvertSelection = 18, TxtSelectAll = 19,
    TxtHelp = 20, TxtOnlineSupport = 21, TxtAbout = 22, TxtUnselectAll = 23, TxtExtractSelectedFile = 24,
    TxtOpenSelectedFileWith = 25, TxtFileLocator = 26, TxtThumbsDbShow = 27, TxtFileDetails = 28,
    TxtOriginalFileView = 29, TxtLanguage = 30, TxtError = 31, TxtUnableDesktopIcon = 32, TxtOperationComplete = 33,
    TxtUnableQuickLaunchIcon = 34, TxtFatalError = 35, TxtBruteForceAttack = 36, TxtSorry = 37, TxtSec = 38,
    TxtFiles = 39, TxtImageDimension = 40,
    TxtDetails = 48, TxtImageView = 56, TxtWhiteImageHint = 58, TxtSize = 60, TxtCollectAllThumbsDb = 62,
    TxtDoubleClickToView = 63, TxtThumbnailCacheFiles = 66, TxtAllFiles = 67, TxtSwapAndHibernationFiles = 70, TxtFileName = 71,
    TxtDirectoryName = 72, TxtVersion = 73, TxtThumbnails = 74, TxtLocation = 76, TxtDeleted = 77, TxtStop = 80, TxtMoveSelectedFileTo = 82,
    TxtCopySelectedFileTo = 83, TxtShredSelectedFile = 84, TxtMoreDetails = 86, TxtEntryHeader = 87,
    TxtFileHeader = 88, TxtFileInfo = 89, TxtThumbnailInfo = 90, TxtThumbnailDetails = 91, TxtImageInfo = 92,
    TxtThumbnailHeader = 93, TxtFileExtension = 94, TxtExternalFileReference = 95, TxtInternalFileKey = 96,
    TxtImageDataAbsent = 97, TxtContainedIn = 98, TxtSomeErrors = 99, TxtAvailableMaxSize = 102,
    TxtNoImage = 103, TxtSizeInfo = 104, TxtFileCarving = 105, TxtPage = 106, TxtDoNotShowHiddenFiles = 107,
    TxtShowHiddenFiles = 108,
    // The Windows Search database, after the texts the program began with.
    TxtSearchDatabase = 110, TxtOriginalPath = 111, TxtOriginalSize = 112, TxtOriginalModified = 113,
    TxtNamedBySearch = 114, TxtByIdReversed = 115,
    // The View menu and its listing of cache entries without image data.
    TxtShowEntriesWithoutImage = 116, TxtView = 117,
    // Texts added with the field column, the menus' accelerators and the translated details.
    TxtShowFieldColumn = 118, TxtGeneration = 119, TxtShareGeneration = 120, TxtEntriesListedAnyway = 121,
    TxtEntriesPassedOver = 122, TxtEntriesPastSlotCount = 123, TxtDamagedEntry = 124, TxtSlotPastHeaderCount = 125,
    TxtChecksums = 126, TxtHeaderChecksum = 127, TxtDataChecksum = 128, TxtComputed = 129, TxtImageEndsEarly = 130,
    TxtCacheHeaderCut = 131, TxtNoEntriesWithImage = 132, TxtFirstEntryPastEnd = 133, TxtNoEntryAtFirst = 134,
    TxtCacheNoEntries = 135, TxtIndexHeaderUnreadable = 136, TxtIndexNoUsedEntries = 137,
    TxtFirstCatalogEntryDamaged = 138, TxtCatalogNoEntries = 139, TxtTools = 140, TxtNoSuchFile = 141,
    TxtIsAFolder = 142, TxtPermissionDenied = 143, TxtNotAFileOrDisk = 144, TxtNotRecognised = 145,
    // The generations the file details name, as the layouts name them.
    TxtWin8v26Cache = 146, TxtWin8v28Cache = 147, TxtWin81Cache = 148, TxtWin10Cache = 149, TxtWin81Index = 150,
    TxtWin10Index = 151,
    // The refusals of copy, move and shred, and the error log's offset line.
    TxtRefusedSameFile = 152, TxtRefusedLink = 153, TxtOffset = 154,
    // The carving's progress dialog, and a carved row's byte range.
    TxtCancel = 155, TxtImagesFound = 156, TxtTimeLeft = 157, TxtStartOffset = 158, TxtEndOffset = 159,
    // Why a Thumbs.db, cache or index lists nothing: the reasons the readers give.
    TxtNoCatalogStream = 160, TxtCatalogHeaderUnreadable = 161, TxtCacheVersionUnsupported = 162,
    TxtIndexVersionUnsupported = 163,
};

class UiTexts {
public:
    static constexpr int Count = 164;
    // Longest line taken as one text; the rest of a longer line counts as the next line.
    static constexpr int MaxLineLength = 4094;

    UiTexts();

    // The text as shown anywhere but in a menu: its accelerator mark taken out.
    const QString &text(int n) const { return texts_[n]; }
    const QString &operator()(int n) const { return text(n); }
    // The text as written in the table, with the '&' before a menu item's accelerator letter.
    const QString &menuText(int n) const { return menuTexts_[n]; }
    void setText(int n, const QString &t);

    // As written in the table, accelerator marks and all.
    static const char *englishDefault(int n);
    // "&&" as one '&', and a '&' before a letter or digit dropped; any other '&' ("Drag & Drop")
    // is text.
    static QString withoutAccelerator(const QString &text);

    // Refills the table: English defaults, then, unless the code is ENU, the lines of
    // "<folder>/<code>.lang". A missing or unreadable file leaves the English texts.
    bool loadLanguage(const QString &code, const QString &folder);
    // The same from the bytes of a language file (UTF-8).
    void applyLanguageFile(const QByteArray &content);
    void resetToEnglish();

private:
    QStringList texts_;
    QStringList menuTexts_;
};

} // namespace glintra
