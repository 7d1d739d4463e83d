/*
 * Tests the data model under the viewer: item records, compact text storage, the thumbnail list
 * and its sort, the error log, progress reporting and the details tree. Texts are packed into
 * CompactText and RowTexts and must come back unchanged as QStrings. Sorting goes through
 * ViewerState, which brings together the list, the progress display and the error log. The last
 * tests hold DocumentState and SessionState apart, to show that logging and sorting work on the
 * two parts alone.
 */
#include "core/filetime.h"
#include "model/list_sort.h"
#include "model/viewer_state.h"

#include <limits>

#include <gtest/gtest.h>

using namespace glintra;

TEST(ItemRecords, DefaultsOfBothRecordKinds)
{
    const TAList item;
    EXPECT_EQ(item.typeTag, ".jpg");
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.inStorage, 0);
    EXPECT_TRUE(item.numberText.isEmpty() && item.streamName.isEmpty() && item.entryName.isEmpty()
                && item.detailText.isEmpty() && item.timeKey.isEmpty());
    const TVistaList index;
    EXPECT_EQ(index.kind, 10);
    for (quint32 offset : index.cacheOffsets)
        EXPECT_EQ(offset, 0u);
}

TEST(ItemRecords, RotationWrapsWithinTwoQuarterTurns)
{
    qint32 r = 0;
    std::vector<qint32> left;
    for (int i = 0; i < 3; ++i)
        left.push_back(r = rotateLeft(r));
    // The third left turn would reach 3 and wraps to -1, which is the same position, so the value
    // stays between -2 and 2.
    EXPECT_EQ(left, (std::vector<qint32>{1, 2, -1}));
    r = 0;
    std::vector<qint32> right;
    for (int i = 0; i < 3; ++i)
        right.push_back(r = rotateRight(r));
    // Turning right mirrors this: -1, -2, then -3 becomes 1.
    EXPECT_EQ(right, (std::vector<qint32>{-1, -2, 1}));
}

TEST(ThumbnailList, ClearingFreesIndexRecordsThroughTheBase)
{
    // Run under AddressSanitizer this also proves the texts of index records are freed.
    ThumbnailList list;
    auto index = std::make_unique<TVistaList>();
    index->entryName = QStringLiteral("a long enough name to live on the heap, not inline");
    // The list takes over the record through a pointer that also has to accept plain TAList
    // records, so destroying it must reach the members of the derived type as well.
    list.addRow(QStringLiteral("1"), {QStringLiteral("x")}, std::move(index));
    list.addRow(QStringLiteral("2"), {QStringLiteral("y")}, std::make_unique<TAList>());
    EXPECT_EQ(list.rowCount(), 2);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

// Every form a text is kept in reads back as the very text it was given.
TEST(CompactText, ReadsBackWhatItWasGiven)
{
    // Many of these look like numbers but would not come back from one: "007" would lose its
    // zeros, "-0" its sign, and the 20 digits exceed a signed 64-bit integer. Others sit at
    // lengths 7, 8 and 9 or hold characters a conversion could drop or replace, such as a leading
    // U+FEFF or a lone surrogate.
    const QString cases[] = {
        "", "a", "1234567", "12345678", "-5", "007", "-0", "0", "0123456789", "12345678901234567890",
        "-2305843009213693952", "Grüße!", "Привет, мир", QString(QChar(0xFEFF)) + "bom", QString(QChar(0xD800)) + "lone",
        "a long enough name to live on the heap, not inline", "123456789012345678", "-123456789012345678",
        "1a2b3c4d5e6f7a8b", "ÿÿÿÿÿÿÿÿ", "12345678-",
    };
    for (const QString &text : cases) {
        const CompactText kept(text);
        EXPECT_EQ(kept.toString(), text) << text.toStdString();
        EXPECT_EQ(kept.isEmpty(), text.isEmpty());
        CompactText::Scratch scratch;
        const CompactText::View view = kept.view(scratch);
        QString viewed;
        for (qsizetype i = 0; i < view.size; ++i)
            viewed += QChar(view.at(i));
        EXPECT_EQ(viewed, text) << text.toStdString();
        // Copies share the characters and outlive the text they were made from.
        CompactText copy;
        {
            const CompactText original = kept;
            copy = original;
        }
        EXPECT_EQ(copy.toString(), text);
        QByteArray utf16le;
        for (QChar c : text)
            utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        EXPECT_EQ(CompactText::fromUtf16Le(asBytes(utf16le)).toString(), text);
        EXPECT_EQ(CompactText::fromUtf16Le(asBytes(utf16le)).holdsNumber(), kept.holdsNumber()) << "kept in the same form";
        EXPECT_EQ(CompactText::fromUtf16Le(asBytes(utf16le + 'x')).toString(), text) << "an odd last byte is left out";
    }
    const QString longName = QString(300, QChar(0x416)) + QStringLiteral("end");
    QByteArray longLe;
    for (QChar c : longName)
        longLe.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    EXPECT_EQ(CompactText::fromUtf16Le(asBytes(longLe)).toString(), longName);
    for (qint64 n : {qint64(0), qint64(-1), qint64(1) << 40, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        EXPECT_EQ(CompactText::number(n).toString(), QString::number(n));
    // The expected text comes from fileTimeText, so the two must agree even at zero and at the
    // largest 64-bit value.
    for (quint64 t : {0ULL, 127285326000000000ULL, 0xFFFFFFFFFFFFFFFFULL})
        EXPECT_EQ(CompactText::localTime(t).toString(), fileTimeText(t)) << t;
}

// A row's texts read and take QStrings as a QStringList did; texts past the end are empty.
TEST(CompactText, RowTextsActAsAList)
{
    RowTexts texts{QStringLiteral("name"), QString()};
    EXPECT_EQ(texts.size(), 2);
    // Writing index 3 of a two-text list grows it to four and leaves index 2 empty.
    texts[3] = QStringLiteral("fourth");
    EXPECT_EQ(texts, (QStringList{"name", "", "", "fourth"}));
    // Emptying the last text does not shrink the list: four texts are still expected below.
    texts[3] = QString();
    texts[1] = QStringLiteral("modified");
    EXPECT_EQ(texts, (QStringList{"name", "modified", "", ""}));
    EXPECT_EQ(texts.value(7), QString());
    const RowTexts copy = texts;
    EXPECT_EQ(copy, texts.toList());
}

// The third text shares its place with the block of the texts past it: every way in and out
// of that block keeps each text where it was.
TEST(CompactText, RowTextsKeepTheirTextsInAndOutOfTheirBlock)
{
    const QString longName = QStringLiteral("a name long enough to live on the heap");
    RowTexts texts{QStringLiteral("a"), QStringLiteral("b"), longName};
    EXPECT_EQ(texts, (QStringList{"a", "b", longName}));
    // Writing index 5 before index 3 takes the list past three texts in one jump; index 2 must
    // keep the long name, and index 4, which is not written, must read as empty.
    texts[5] = QStringLiteral("f");
    texts[3] = longName;
    const QStringList spilled{"a", "b", longName, longName, "", "f"};
    EXPECT_EQ(texts, spilled);
    // A second growth, from six texts to eight, has to carry "f" along at index 5.
    texts[7] = QStringLiteral("h");
    EXPECT_EQ(texts.size(), 8);
    EXPECT_EQ(texts.value(5), QStringLiteral("f"));
    EXPECT_EQ(texts.value(7), QStringLiteral("h"));
    RowTexts copy = texts;
    // The source of a move is left with no texts, and the assignment after it shows that it can be
    // filled again.
    RowTexts moved = std::move(texts);
    EXPECT_EQ(moved, copy.toList());
    EXPECT_EQ(texts.size(), 0);
    texts = copy;
    EXPECT_EQ(texts, copy.toList());
    // One text now replaces eight, so the old block must go without leaving texts behind; the move
    // below does the same to the other list.
    copy = RowTexts{QStringLiteral("x")};
    EXPECT_EQ(copy, QStringList{"x"});
    moved = std::move(copy);
    EXPECT_EQ(moved, QStringList{"x"});
    EXPECT_EQ(RowTexts(QStringList{"1", "2", "3", "4"}), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(RowTexts(4), (QStringList{"", "", "", ""}));
}

// A sort orders the rows as the comparison does, keeps equal rows in their order, and lets the
// window's events through while it runs.
TEST(ThumbnailList, SortingLetsEventsThroughAndKeepsEqualRowsInOrder)
{
    struct CountingProgress : Progress {
        using Progress::Progress;
        void pump() override { ++pumps; }
        int pumps = 0;
    };
    const UiTexts texts;
    auto counting = std::make_unique<CountingProgress>(texts);
    CountingProgress &progress = *counting;
    ViewerState state(std::move(counting));
    constexpr int kRows = 40000;
    for (int i = 0; i < kRows; ++i) {
        auto record = std::make_unique<TAList>();
        // Keys run from -500 to 499 and each occurs 40 times, since 7919 shares no factor with
        // 1000. For i = 1 the key is 919 - 500 = 419.
        record->timeKey = CompactText::number(qint64(i) * 7919 % 1000 - 500);
        // Names differ in case only, so that many rows compare equal.
        const QString name = QStringLiteral("Name%1").arg(qint64(i) * 104729 % 977);
        // The caption, counted from 1, names the row wherever it moves. The names for i = 1 and i
        // = 978 show a tie: both give 190 as the remainder, once as "NAME190" and once as
        // "Name190".
        state.list.addRow(QString::number(i + 1), {i % 2 ? name.toUpper() : name, QString()}, std::move(record));
    }
    // Number order comes last because the rows start out in it; by then two other sorts have
    // shuffled them.
    for (int column : {1, 2, 0}) {
        // Where each row (known by its number) stood before this sort.
        std::vector<int> before(kRows + 1);
        for (int i = 0; i < kRows; ++i)
            before[size_t(state.list.row(i).caption.toString().toInt())] = i;
        const auto placeBefore = [&](int i) { return before[size_t(state.list.row(i).caption.toString().toInt())]; };
        progress.pumps = 0;
        sortThumbnailsByColumn(state, column, 0);
        EXPECT_GT(progress.pumps, 0) << column;
        for (int i = 1; i < kRows; ++i) {
            // Neighbours are compared with the same function and the sort settings the list now
            // holds. A positive result means wrong order; on zero, the earlier row must also have
            // stood earlier before the sort.
            const int order = compareThumbnailRows(state, state, state.list.row(i - 1), state.list.row(i));
            ASSERT_LE(order, 0) << column << " at " << i;
            if (order == 0) {
                ASSERT_LT(placeBefore(i - 1), placeBefore(i)) << column << " at " << i;
            }
        }
    }
}

TEST(ErrorLog, EntriesAreSeparatedAndSkipEmptyDetails)
{
    UiTexts texts;
    ErrorLog log(texts);
    int refreshed = 0;
    log.onLogged = [&] { ++refreshed; };
    // An empty detail adds no line, so this entry has two lines. The separator of asterisks
    // appears only once a second entry follows.
    log.logError(660, QStringLiteral("/a/Thumbs.db"), QString());
    EXPECT_EQ(log.lines(), (QStringList{"Fatal error!", "/a/Thumbs.db"}));
    log.logError(602, QStringLiteral("/b"), QStringLiteral("disk gone"));
    EXPECT_EQ(log.lines(), (QStringList{"Fatal error!", "/a/Thumbs.db", "* * * * * *", "Fatal error!", "/b", "Details: disk gone"}));
    EXPECT_EQ(log.codes(), (QList<int>{660, 602}));
    EXPECT_EQ(refreshed, 2);
}

TEST(ErrorLog, FailuresWithAPlaceAddTheirOffsetAfterTheEntry)
{
    UiTexts texts;
    ErrorLog log(texts);
    int refreshed = 0;
    log.onLogged = [&] { ++refreshed; };
    // The failure lies in another file than the one it is logged under, so its line names both the
    // offset, 4096 or 0x1000, and that file, while the entry keeps the index file as its subject.
    Failure inCache = failureAt(code::EntryShortImage, QStringLiteral("cache entry image"), 4096);
    inCache.file = QStringLiteral("/c/thumbcache_256.db");
    log.logFailure(inCache, QStringLiteral("/c/thumbcache_idx.db"));
    log.logFailure(failureAt(code::Silent, QStringLiteral("cache entry header"), 24), QStringLiteral("/c/x.db"));
    log.logFailure(failureOf(code::Open), QStringLiteral("/d"));
    EXPECT_EQ(log.lines(), (QStringList{"Fatal error!", "/c/thumbcache_idx.db",
                                        "Offset 4096 (0x1000): cache entry image in /c/thumbcache_256.db", "* * * * * *",
                                        "Fatal error!", "/d"}));
    EXPECT_EQ(log.codes(), (QList<int>{code::EntryShortImage, code::Open}));
    ASSERT_EQ(log.entries().size(), 2);
    EXPECT_EQ(log.entries()[0].failure.offset, 4096);
    EXPECT_EQ(log.entries()[0].subject, "/c/thumbcache_idx.db");
    EXPECT_EQ(refreshed, 2); // once per entry, after its last line; the silent one is not logged
}

TEST(ErrorLog, SystemMessagesAndExceptionsAreOneLine)
{
    EXPECT_FALSE(systemErrorText(ENOENT).isEmpty());
    EXPECT_FALSE(systemErrorText(ENOENT).contains(QLatin1Char('\n')));
    EXPECT_TRUE(systemErrorText(0).isEmpty());
    EXPECT_EQ(exceptionText(std::runtime_error("boom")), "std::runtime_error: boom");
}

TEST(Progress, ClampsAndRestoresCaptions)
{
    UiTexts texts;
    Progress progress(texts);
    progress.windowCaption = QStringLiteral("Glintra - Thumbs.db");
    EXPECT_EQ(progress.applicationTitle(), "Glintra");
    // The second run shows that end() leaves nothing behind: percentage display is off again after
    // begin, and the captions are back.
    for (int run = 0; run < 2; ++run) {
        progress.begin(0, 100);
        EXPECT_TRUE(progress.active());
        EXPECT_FALSE(progress.showsPercentage());
        EXPECT_EQ(progress.applicationTitle(), "Glintra");
        progress.set(29);
        EXPECT_EQ(progress.headerCaption(), "29 %");
        EXPECT_EQ(progress.applicationTitle(), "29 %");
        progress.set(250);
        EXPECT_EQ(progress.position(), 100);
        EXPECT_EQ(progress.headerCaption(), "100 %");
        EXPECT_EQ(progress.applicationTitle(), "100 %");
        progress.end();
        EXPECT_FALSE(progress.active());
        EXPECT_FALSE(progress.showsPercentage());
        EXPECT_EQ(progress.headerCaption(), "File Details");
        EXPECT_EQ(progress.applicationTitle(), "Glintra");
        EXPECT_EQ(progress.currentWindowCaption(), "Glintra - Thumbs.db");
    }
}

TEST(Progress, StrideAdvancesOnePercentPerHundredthOfTheItems)
{
    // Below 100 items each step is worth one percent, so 50 items end at 50. Counts that are no
    // multiple of 100, such as 150 or 199, must still end at exactly 100.
    struct Case {
        int items;
        int expectedEnd;
    } cases[] = {{0, 0}, {50, 50}, {150, 100}, {1000, 100}, {250, 100}, {199, 100}};
    for (const Case &c : cases) {
        UiTexts texts;
        Progress progress(texts);
        progress.begin(0, 100);
        ProgressStride stride(progress, c.items);
        for (int i = 0; i < c.items; ++i)
            stride.step();
        EXPECT_EQ(progress.position(), c.expectedEnd) << c.items << " items";
    }
}

// The time left at the rate so far, as the carving dialog shows it.
TEST(Progress, TimeLeftAtTheRateSoFar)
{
    // The estimate is the elapsed time times the items left, divided by the items done: 50 of 100
    // in 10,000 ms leaves 10 s, and 1 of 3601 in one second leaves 3600 s, shown as 1:00:00. With
    // nothing done or no time elapsed there is no rate, hence the question mark.
    struct Case {
        qint64 done, total, elapsedMs;
        const char *expected;
    } cases[] = {{0, 100, 1000, "?"},          {50, 100, 0, "?"},           {50, 100, 10000, "0:10"},
                 {100, 100, 5000, "0:00"},     {1, 3601, 1000, "1:00:00"},  {1, 61, 1000, "1:00"},
                 {10, 1000000, 1, "1:40"}}; // 99,999 ms left rounds to 100 s
    for (const Case &c : cases)
        EXPECT_EQ(remainingTimeText(c.done, c.total, c.elapsedMs), c.expected) << c.done << " of " << c.total;
}

TEST(DetailsTree, FieldPlacesDescribeThemselves)
{
    // An offset of -1 stands for a place whose position in the file is not known; the text then
    // falls back on the offset inside the stream.
    const auto inStream = [](qint64 offset) {
        FieldPlace p = fieldAt("width", offset, 4);
        p.stream = "1";
        p.streamOffset = 0xC;
        return p;
    };
    FieldPlace inCache = fieldAt("data size", 0x1C, 4);
    inCache.file = "/caches/thumbcache_96.db";
    struct Case {
        FieldPlace place;
        const char *description, *column;  // column: the details trees' second column
    } cases[] = {
        {fieldAt("data size", 0x1C, 4), "data size \u2014 offset 0x1C, 4 bytes", "data size  @0x1C 4"},
        {fieldAt("name", 0x1234ABCD, 1), "name \u2014 offset 0x1234ABCD, 1 byte", "name  @0x1234ABCD 1"},
        {fieldAt("file header", 0, 24), "file header \u2014 offset 0x0, 24 bytes", "file header  @0x0 24"},
        {inCache, "data size \u2014 offset 0x1C in thumbcache_96.db, 4 bytes", "data size  @0x1C in thumbcache_96.db 4"},
        {inStream(0x60C), "width \u2014 offset 0x60C, 4 bytes (offset 0xC in stream 1)", "width  @0x60C 4"},
        {inStream(-1), "width \u2014 offset 0xC in stream 1, 4 bytes", "width  @0xC in stream 1 4"},
        {FieldPlace{}, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.place.description(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.place.columnText(), QString::fromUtf8(c.column));
    }
    DetailsTree tree;
    // addRoot returns the new node, so the first child can be chained onto it. The second child is
    // added without a place, so it prints as plain text in both forms.
    tree.addRoot("File Header", fieldAt("file header", 0, 24)).addChild("CMMM (0x434D4D4D)", fieldAt("signature", 0, 4));
    tree.roots()[0].addChild("a line of text");
    EXPECT_EQ(tree.roots()[0].children[0].field.name, "signature");
    EXPECT_FALSE(tree.roots()[0].children[1].field.isKnown());
    EXPECT_EQ(tree.toLines(), (QStringList{"File Header", "  CMMM (0x434D4D4D)", "  a line of text"}));
    EXPECT_EQ(tree.toFieldLines(), (QStringList{"file header = File Header  @0x0 24", "  signature = CMMM (0x434D4D4D)  @0x0 4",
                                                "  a line of text"}));
}

namespace {

struct CountingHost : ViewHost {
    int refreshes = 0;
    void refreshCommandState() override { ++refreshes; }
};

} // namespace

// The error log's hook reaches the host the session holds when the error comes, whichever
// host was set after the session was made.
TEST(ViewerStateParts, SessionAloneTellsItsCurrentHostOfEachError)
{
    SessionState session;
    CountingHost host;
    // No host is set yet: the error is still logged, but nobody is told, so only the second one
    // counts as a refresh.
    session.errors.logError(code::Handler, QStringLiteral("/a"), QString());
    session.host = &host;
    session.errors.logError(code::Handler, QStringLiteral("/b"), QString());
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(session.errors.codes(), (QList<int>{code::Handler, code::Handler}));
}

// A sort comparison over a document and a session held apart: the failure goes to that
// session's log, under that document's path.
TEST(ViewerStateParts, SortComparisonLogsIntoTheSessionItIsGiven)
{
    DocumentState document;
    SessionState session;
    document.documentPath = QStringLiteral("/evidence/thumbcache_32.db");
    // Column 0 is compared by caption alone, so the records can be null.
    document.list.addRow(QStringLiteral("1"), {QStringLiteral("a")}, nullptr);
    // "x" is not a number, so comparing by column 0 fails: the rows count as equal, and one entry
    // goes into the log.
    document.list.addRow(QStringLiteral("x"), {QStringLiteral("b")}, nullptr);
    document.list.sort.column = 0;
    EXPECT_EQ(compareThumbnailRows(document, session, document.list.row(0), document.list.row(1)), 0);
    ASSERT_EQ(session.errors.entries().size(), 1);
    EXPECT_EQ(session.errors.entries().front().subject, document.documentPath);
}
