#include "formats/searchdb/search_index.h"
#include "core/path_bytes.h"

#include "fixtures/cache_writer.h"
#include "fixtures/ese_writer.h"
#include "fixtures/search_db_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

ThumbnailCacheId idOf(quint64 hash)
{
    ThumbnailCacheId id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = quint8(hash >> (8 * i));
    return id;
}

// Every file of a folder with the SHA-256 of its bytes and its modification time: what must
// not change.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        struct stat st {};
        ::stat(QFile::encodeName(info.filePath()).constData(), &st);
        const QByteArray modified = QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
        state.insert(info.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) + ' ' + modified);
    }
    return state;
}

// The process's peak resident size so far, in MiB.
qint64 peakResidentMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

// The generated index read in place and from its log alone: the same files, found by the
// cache hash in file order or reversed, and nothing beside the database changed or added.
TEST(SearchIndex, FindsFilesByCacheIdInBothOrders)
{
    for (const bool inLogOnly : {false, true}) {
        QTemporaryDir evidence, work;
        const QString path = evidence.filePath(QStringLiteral("Windows.db"));
        ASSERT_TRUE(fx::writeWindowsDb(path, fx::searchRowsForSet(), inLogOnly));
        ASSERT_EQ(QFile::exists(path + "-wal"), inLogOnly);
        const auto before = folderState(evidence.path());

        const SearchIndexLoad load = loadSearchIndex(path, work.path());
        ASSERT_TRUE(load.index) << load.error.toStdString();
        const SearchIndex &index = *load.index;
        EXPECT_EQ(index.size(), 5) << inLogOnly;
        EXPECT_EQ(index.formatName, "SQLite");

        const auto first = index.find(idOf(fx::fixtureHash(0)));
        ASSERT_TRUE(first);
        EXPECT_EQ(first.order, SearchIndex::Order::FileOrder);
        EXPECT_EQ(first.file->path, "C:\\Users\\examiner\\Pictures\\picture 0.jpg");
        EXPECT_EQ(first.file->fileName, "picture 0.jpg");
        EXPECT_EQ(first.file->size, 1000);
        EXPECT_EQ(first.file->modified, 133000000000000000LL);
        EXPECT_EQ(first.file->workId, 100);

        const auto reversed = index.find(idOf(fx::fixtureHash(2)));
        ASSERT_TRUE(reversed);
        EXPECT_EQ(reversed.order, SearchIndex::Order::Reversed);
        EXPECT_EQ(reversed.file->fileName, "picture 2.jpg");
        EXPECT_EQ(index.find(idOf(fx::fixtureHash(3))).file->path, "file:C:/Users/examiner/Pictures/picture 3.jpg");

        EXPECT_FALSE(index.find(idOf(fx::fixtureHash(4))));
        EXPECT_FALSE(index.find(ThumbnailCacheId{}));

        EXPECT_EQ(folderState(evidence.path()), before) << inLogOnly;
        // The private copy is gone again.
        EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// A database in a folder whose name is no UTF-8 (byte 0xE9, as old file systems write it) is
// read by those bytes, not by a look-alike name holding U+FFFD.
TEST(SearchIndex, ReadsADatabaseByThePathsOwnBytes)
{
    QTemporaryDir evidence, work;
    const QByteArray folder = QFile::encodeName(evidence.path()) + "/caf\xE9";
    const QByteArray file = folder + "/Windows.db";
    const QString written = evidence.filePath(QStringLiteral("Windows.db"));
    ASSERT_TRUE(fx::writeWindowsDb(written, fx::searchRowsForSet(), false));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(), file.constData()), 0);

    const SearchIndexLoad load = loadSearchIndex(pathText(file), work.path());
    EXPECT_TRUE(load.index) << load.error.toStdString();
    EXPECT_EQ(load.index ? load.index->size() : 0, 5);
    // QTemporaryDir cannot remove a name that is no UTF-8.
    ::unlink(file.constData());
    ::rmdir(folder.constData());
}

// The ESE databases of Windows 7 (ids reversed, numbers big-endian, masked strings) and of
// Windows 10 (typed columns, compressed text), clean and not shut down cleanly: the same files
// by the same ids, and the evidence untouched.
TEST(SearchIndex, ReadsEseDatabases)
{
    const struct {
        const char *what;
        fx::EseLayout layout;
        std::vector<fx::IndexedFileRow> rows;
        bool dirty;
        SearchIndex::Order itemOrder; // how items 0, 1 and 3 are found; item 2 the other way
    } cases[] = {
        {"Windows 7", fx::EseLayout::Windows7, fx::eseWindows7Rows(), false, SearchIndex::Order::Reversed},
        {"Windows 10", fx::EseLayout::Windows10, fx::eseWindows10Rows(), false, SearchIndex::Order::FileOrder},
        {"Windows 10, dirty", fx::EseLayout::Windows10, fx::eseWindows10Rows(), true, SearchIndex::Order::FileOrder},
    };
    for (const auto &c : cases) {
        QTemporaryDir evidence, work;
        const QString path = evidence.filePath(QStringLiteral("Windows.edb"));
        ASSERT_TRUE(fx::writeWindowsEdb(path, c.rows, c.layout, {c.dirty})) << c.what;
        const auto before = folderState(evidence.path());

        const SearchIndexLoad load = loadSearchIndex(path, work.path());
        ASSERT_TRUE(load.index) << c.what << ": " << load.error.toStdString();
        const SearchIndex &index = *load.index;
        EXPECT_EQ(index.formatName, "ESE");
        EXPECT_EQ(index.size(), 5) << c.what;
        for (int k : {0, 1, 2, 3}) {
            const auto match = index.find(idOf(fx::fixtureHash(k)));
            ASSERT_TRUE(match) << c.what << " item " << k;
            const SearchIndex::Order other = c.itemOrder == SearchIndex::Order::FileOrder ? SearchIndex::Order::Reversed
                                                                                           : SearchIndex::Order::FileOrder;
            EXPECT_EQ(match.order, k == 2 ? other : c.itemOrder) << c.what << " item " << k;
            const QString name = QStringLiteral("picture %1.jpg").arg(k);
            EXPECT_EQ(match.file->fileName, name) << c.what;
            EXPECT_EQ(match.file->path, k == 3 ? QStringLiteral("file:C:/Users/examiner/Pictures/") + name
                                               : QStringLiteral("C:\\Users\\examiner\\Pictures\\") + name)
                << c.what;
            EXPECT_EQ(match.file->size, 1000 * (k + 1)) << c.what;
            EXPECT_EQ(match.file->modified, 133000000000000000LL + k * 864000000000LL) << c.what;
            EXPECT_EQ(match.file->workId, 100 + k) << c.what;
        }
        EXPECT_FALSE(index.find(idOf(fx::fixtureHash(4))));
        EXPECT_EQ(folderState(evidence.path()), before) << c.what;
        EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Text the engine stored uncompressed because it is not ASCII, and long paths it compressed.
TEST(SearchIndex, EseTextOfEveryStoredForm)
{
    std::vector<fx::IndexedFileRow> rows;
    const QString wide = QString::fromUtf8("C:\\Users\\examiner\\Bilder\\Größe ñ Ω.jpg");
    const QString longPath = QStringLiteral("C:\\Users\\examiner\\Pictures\\") + QStringLiteral("holiday\\").repeated(20) + QStringLiteral("x.jpg");
    for (int k = 0; k < 2; ++k) {
        fx::IndexedFileRow r;
        r.workId = 1 + k;
        r.cacheId = fx::cacheIdBytes(fx::fixtureHash(k));
        r.pathDisplay = k == 0 ? wide : longPath;
        r.fileName = k == 0 ? QString::fromUtf8("Größe ñ Ω.jpg") : QStringLiteral("x.jpg");
        rows.push_back(r);
    }
    for (const auto layout : {fx::EseLayout::Windows7, fx::EseLayout::Windows10}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Windows.edb"));
        ASSERT_TRUE(fx::writeWindowsEdb(path, rows, layout));
        const SearchIndexLoad load = loadSearchIndex(path, dir.path());
        ASSERT_TRUE(load.index) << load.error.toStdString();
        EXPECT_EQ(load.index->find(idOf(fx::fixtureHash(0))).file->path, wide);
        EXPECT_EQ(load.index->find(idOf(fx::fixtureHash(0))).file->fileName, QString::fromUtf8("Größe ñ Ω.jpg"));
        EXPECT_EQ(load.index->find(idOf(fx::fixtureHash(1))).file->path, longPath);
    }
}

TEST(SearchIndex, RefusesWhatIsNoSearchIndex)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString good = dir.filePath("good.db");
    ASSERT_TRUE(fx::writeWindowsDb(good, fx::searchRowsForSet()));
    QFile g(good);
    g.open(QIODevice::ReadOnly);
    const QByteArray goodBytes = g.readAll();
    const auto eseBytes = [&](bool dirty) {
        const QString p = dir.filePath(dirty ? "dirty-source.edb" : "source.edb");
        fx::writeWindowsEdb(p, fx::eseWindows10Rows(), fx::EseLayout::Windows10, {dirty});
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray ese = eseBytes(false), dirtyEse = eseBytes(true);
    // The pages after the headers wiped: the catalog cannot be read.
    const auto wiped = [](QByteArray bytes) {
        for (qsizetype i = 2 * 8192; i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
        return bytes;
    };
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        const char *error;
    } cases[] = {
        {dir.filePath("missing.db"), "No such file"},
        {dir.path(), "Is a folder"},
        {fifo, "not a regular file"},
        {write("text.db", QByteArray(5000, 'x')), "not a Windows Search database (neither SQLite nor ESE)"},
        {write("ese.edb", QByteArray("\0\0\0\0\xEF\xCD\xAB\x89", 8) + QByteArray(4000, '\0')), "damaged ESE database"},
        {write("wiped.edb", wiped(ese)), "damaged ESE database"},
        {write("cut.edb", ese.left(3 * 8192)), "damaged ESE database"},
        {write("cut.db", goodBytes.left(1024 + 100)), "damaged database"},
        {write("damaged.db", goodBytes.left(100) + QByteArray(goodBytes.size() - 100, '\xA5')), "damaged database"},
    };
    for (const auto &c : cases) {
        const SearchIndexLoad load = loadSearchIndex(c.path, dir.path());
        EXPECT_FALSE(load.index) << c.path.toStdString();
        EXPECT_TRUE(load.error.startsWith(QLatin1String(c.error))) << c.path.toStdString() << ": " << load.error.toStdString();
        EXPECT_FALSE(load.error.contains(QLatin1String("shut down"))) << load.error.toStdString();
    }
    // A damaged database that was not shut down cleanly says so: the cause may be that alone.
    const SearchIndexLoad dirty = loadSearchIndex(write("dirty.edb", wiped(dirtyEse)), dir.path());
    EXPECT_FALSE(dirty.index);
    EXPECT_TRUE(dirty.error.startsWith(QLatin1String("damaged ESE database: "))) << dirty.error.toStdString();
    EXPECT_TRUE(dirty.error.endsWith(QLatin1String("(the database was not shut down cleanly; run esentutl /r, then /p if needed, on a copy)")))
        << dirty.error.toStdString();
}

// Schemas that make a reader trusting the file run for ever or take gigabytes are refused in
// one line, within seconds and without memory to speak of, and the evidence stays as it was.
TEST(SearchIndex, RefusesHostileSchemasInBoundedTimeAndMemory)
{
    const struct {
        fx::HostileSearchDb kind;
        const char *reason;
    } cases[] = {
        {fx::HostileSearchDb::RecursiveView, "SystemIndex_1_PropertyStore_Metadata is a view, not a table"},
        {fx::HostileSearchDb::ZeroblobView, "SystemIndex_1_PropertyStore_Metadata is a view, not a table"},
        {fx::HostileSearchDb::GeneratedColumn, "SystemIndex_1_PropertyStore has a generated or hidden column (Value)"},
        {fx::HostileSearchDb::VirtualTable, "SystemIndex_1_PropertyStore_Metadata is a virtual table"},
        {fx::HostileSearchDb::LongValue, "SystemIndex_1_PropertyStore holds a value longer than 16 MiB"},
        {fx::HostileSearchDb::NewlineName, "no SystemIndex property store"},
    };
    for (const auto &c : cases) {
        QTemporaryDir evidence, work;
        const QString path = evidence.filePath(QStringLiteral("Windows.db"));
        ASSERT_TRUE(fx::writeHostileWindowsDb(path, c.kind)) << c.reason;
        const auto before = folderState(evidence.path());
        const qint64 peakBefore = peakResidentMiB();
        QElapsedTimer clock;
        clock.start();
        const SearchIndexLoad load = loadSearchIndex(path, work.path());
        EXPECT_LT(clock.elapsed(), 5000) << c.reason;
        EXPECT_LT(peakResidentMiB() - peakBefore, 200) << c.reason;
        EXPECT_FALSE(load.index) << c.reason;
        EXPECT_FALSE(load.cancelled);
        EXPECT_EQ(load.error, QStringLiteral("not a Windows Search database: ") + QLatin1String(c.reason));
        EXPECT_EQ(folderState(evidence.path()), before) << c.reason;
    }
}

// A read the caller cancels ends with nothing and says so, for both engines.
TEST(SearchIndex, CancelledReadEndsWithNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Windows.db")), edb = dir.filePath(QStringLiteral("Windows.edb"));
    ASSERT_TRUE(fx::writeWindowsDb(db, fx::searchRowsForSet()));
    ASSERT_TRUE(fx::writeWindowsEdb(edb, fx::eseWindows10Rows(), fx::EseLayout::Windows10));
    SearchLoadControl control;
    control.cancelled = [] { return true; };
    for (const QString &path : {db, edb}) {
        const SearchIndexLoad load = loadSearchIndex(path, dir.path(), control);
        EXPECT_FALSE(load.index) << path.toStdString();
        EXPECT_TRUE(load.cancelled) << path.toStdString();
        EXPECT_EQ(load.error, searchLoadCancelledText());
    }
}

// The engine's progress handler carries a cancel made while a statement runs: the read of a
// large store stops there, soon after the first report of progress.
TEST(SearchIndex, CancelStopsARunningStatement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Windows.db"));
    ASSERT_TRUE(fx::writeManyFilesWindowsDb(path, 20000));
    const SearchIndexLoad whole = loadSearchIndex(path, dir.path());
    ASSERT_TRUE(whole.index) << whole.error.toStdString();
    EXPECT_EQ(whole.index->size(), 20000);
    EXPECT_EQ(whole.index->find(idOf(0x3730303030303030ULL)).file->path, "C:\\files\\7.jpg");

    qint64 reported = 0;
    SearchLoadControl control;
    control.progress = [&](qint64 done, qint64) { reported = std::max(reported, done + 1); };
    control.cancelled = [&] { return reported > 0; };
    const SearchIndexLoad load = loadSearchIndex(path, dir.path(), control);
    EXPECT_FALSE(load.index);
    EXPECT_TRUE(load.cancelled);
    EXPECT_EQ(load.error, searchLoadCancelledText());
    EXPECT_LT(reported, 20000);
}

// The real Windows 11 sample: every row that carries a thumbnail cache id, with its path.
TEST(SearchIndex, RealWindows11Database)
{
    const QString sample = QStringLiteral("/work/shared/realdata/windows-search/win11-sidr_Windows.db");
    if (!QFile::exists(sample))
        GTEST_SKIP() << "real data not present";
    const QString folder = QFileInfo(sample).absolutePath();
    const auto before = folderState(folder);
    QTemporaryDir work;
    const SearchIndexLoad load = loadSearchIndex(sample, work.path());
    ASSERT_TRUE(load.index) << load.error.toStdString();
    EXPECT_EQ(load.index->size(), 734);
    // Work id 1 holds the id bytes 2F 1C 6D 4D 3E A2 0E 02.
    const auto match = load.index->find(idOf(0x020EA23E4D6D1C2FULL));
    ASSERT_TRUE(match);
    EXPECT_EQ(match.order, SearchIndex::Order::FileOrder);
    EXPECT_EQ(match.file->path, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu");
    EXPECT_EQ(folderState(folder), before);
}
