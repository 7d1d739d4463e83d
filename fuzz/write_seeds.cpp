// glintra_fuzz_seeds OUTDIR FIXTUREDIR LANGDIR: the seed corpora of the harnesses, one folder
// per harness under OUTDIR. The file harnesses get the fixtures make_fixtures wrote into
// FIXTUREDIR, sorted by their first bytes (the carving harness gets the carving files and the
// caches); the index harness also gets files that are an index and its cache at once (its
// entries point into the same bytes, as the harness reads them); the preview harness gets
// pictures and thumbnail streams from the fixture writers; the language harness the shipped
// language files.

#include "cache_writer.h"
#include "search_tree.h"
#include "thumbsdb_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace fx = glintra::fixtures;

namespace {

struct SeedFolder {
    const char *harness;
    qint64 maxLength; // the fuzz run's -max_len: longer files would only be cut
};
constexpr SeedFolder kThumbsDb{"fuzz_thumbsdb", 1 << 20};
constexpr SeedFolder kCache{"fuzz_cache", 256 << 10};
constexpr SeedFolder kIndex{"fuzz_index", 256 << 10};
constexpr SeedFolder kPreview{"fuzz_preview", 256 << 10};
constexpr SeedFolder kLanguage{"fuzz_language", 64 << 10};
constexpr SeedFolder kShareStream{"fuzz_share_stream", 256 << 10};
constexpr SeedFolder kCarve{"fuzz_carve", 256 << 10};
constexpr SeedFolder kSearchDb{"fuzz_searchdb", 256 << 10};
constexpr SeedFolder kInfo2{"fuzz_info2", 64 << 10};

class SeedWriter {
public:
    explicit SeedWriter(const QString &outDir) : out_(outDir) {}

    void add(const SeedFolder &folder, const QString &name, const QByteArray &bytes)
    {
        if (bytes.size() > folder.maxLength)
            return;
        const QDir dir(out_.filePath(QLatin1String(folder.harness)));
        QFile file(dir.filePath(name));
        if (!QDir().mkpath(dir.path()) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ++failed_;
        else
            ++written_;
    }
    int written() const { return written_; }
    int failed() const { return failed_; }

private:
    QDir out_;
    int written_ = 0, failed_ = 0;
};

bool hasTag(const QByteArray &bytes, int at, const char *tag)
{
    return bytes.mid(at, 4).toUpper() == tag;
}

// Every fixture file, to the harness of the format its first bytes announce; a file of none
// of them to every file harness, as the detector meets such files too.
void addFixtures(SeedWriter &out, const QString &fixtureDir)
{
    static const QByteArray compound = QByteArray::fromHex("d0cf11e0a1b11ae1");
    QDirIterator it(fixtureDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString name = QDir(fixtureDir).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('_'));
        // Carving reads any file; the carving files and the caches hold JFIF images.
        if (name.startsWith(QLatin1String("carve_")) || hasTag(bytes, 0, "CMMM"))
            out.add(kCarve, name, bytes);
        if (bytes.startsWith(compound))
            out.add(kThumbsDb, name, bytes);
        else if (bytes.startsWith(QByteArrayLiteral("SQLite format 3")) || bytes.mid(4, 4) == QByteArrayLiteral("\xEF\xCD\xAB\x89"))
            out.add(kSearchDb, name, bytes);
        else if (hasTag(bytes, 0, "CMMM"))
            out.add(kCache, name, bytes);
        else if (hasTag(bytes, 0, "IMMM") || hasTag(bytes, 4, "IMMM"))
            out.add(kIndex, name, bytes);
        else
            for (const SeedFolder &f : {kThumbsDb, kCache, kIndex})
                out.add(f, name, bytes);
    }
}

// Cache entries start here, behind the index entries.
constexpr int kCacheEntriesAt = 1024;
constexpr int kCombinedItems = 5;

fx::CacheDb combinedCache(fx::CacheGeneration generation)
{
    fx::CacheDb db;
    db.generation = generation;
    db.entriesAt = kCacheEntriesAt;
    for (int k = 0; k < kCombinedItems; ++k) {
        fx::CacheEntry e;
        e.hash = fx::fixtureHash(k);
        e.name = fx::hashName(e.hash);
        const QImage picture = fx::drawPicture(32, 24, k);
        e.image = k == 3 ? fx::multiFrameGif(2, {16, 16}) : fx::encodeImage(picture, k % 2 ? "PNG" : "JPEG");
        e.pictureSize = picture.size();
        db.entries.push_back(e);
    }
    return db;
}

// An index whose entries point at the cache entries that follow it in the same file.
QByteArray combinedIndexAndCache(fx::CacheGeneration generation)
{
    std::vector<quint32> offsets;
    const QByteArray cache = fx::cacheBytes(combinedCache(generation), &offsets);
    fx::IndexDb index;
    index.generation = generation;
    for (int k = 0; k < kCombinedItems; ++k) {
        fx::IndexEntry e;
        e.hash = fx::fixtureHash(k);
        e.filetime = fx::fileTime(2013, 3, 4, 5, k);
        e.flags = generation == fx::CacheGeneration::Win7 ? 0x2 : 0;
        for (fx::IndexSlot slot : fx::generationSlots(generation))
            e.offsets[slot] = offsets[size_t(k)];
        index.entries.push_back(e);
    }
    QByteArray bytes = fx::indexBytes(index);
    bytes.append(cache.mid(bytes.size()));
    // A last byte of 0 leaves no cache out (the harness reads it as the sizes to leave out).
    return bytes.append('\0');
}

void addCombinedIndexes(SeedWriter &out)
{
    const std::pair<fx::CacheGeneration, const char *> generations[] = {
        {fx::CacheGeneration::Vista, "vista"}, {fx::CacheGeneration::Win7, "win7"}, {fx::CacheGeneration::Win8, "win8"},
        {fx::CacheGeneration::Win81, "win81"}, {fx::CacheGeneration::Win10, "win10"}};
    for (const auto &[generation, name] : generations)
        out.add(kIndex, QStringLiteral("%1_index_and_cache.db").arg(QLatin1String(name)), combinedIndexAndCache(generation));
}

void addPictures(SeedWriter &out)
{
    const QImage picture = fx::drawPicture(40, 30, 1);
    const std::pair<const char *, QByteArray> seeds[] = {
        {"picture.jpg", fx::encodeImage(picture, "JPEG")},
        {"picture.png", fx::encodeImage(picture, "PNG")},
        {"picture.bmp", fx::encodeImage(picture, "BMP")},
        {"picture.tif", fx::encodeImage(picture, "TIFF")},
        {"exif.jpg", fx::exifJpeg(picture)},
        {"animated.gif", fx::multiFrameGif(3, {24, 16})},
        {"two_pages_be.tif", fx::multiPageTiff({{24, 16}, {12, 8}})},
        {"two_pages_le.tif", fx::multiPageTiff({{24, 16}, {12, 8}}, false)},
        {"stream_raw_24bit.bin", fx::rawBitmapStream(picture, 3)},
        {"stream_raw_32bit_padded.bin", fx::rawBitmapStream(picture, 4, 2)},
        {"stream_tableless.bin", fx::tablelessJpegStream(picture)},
        {"stream_complete.bin", fx::completeJpegStream(picture)},
        {"stream_complete_grey.bin", fx::completeJpegStream(picture, true)},
    };
    for (const auto &[name, bytes] : seeds)
        out.add(kPreview, QLatin1String(name), bytes);
}

// Network-share streams: a JPEG and a PNG behind their header, and one whose header states a
// picture longer than the stream.
void addShareStreams(SeedWriter &out)
{
    const QImage picture = fx::drawPicture(40, 30, 3);
    QByteArray longer = fx::shareStream(0x65ad275398e897c8ULL, fx::encodeImage(picture, "PNG"));
    fx::putLE32(longer, 8, 0x7FFFFFFF);
    const std::pair<const char *, QByteArray> seeds[] = {
        {"share_jpeg.bin", fx::shareStream(0x65ad275398e897c8ULL, fx::encodeImage(picture, "JPEG"))},
        {"share_png.bin", fx::shareStream(0x878189017faa08cULL, fx::encodeImage(picture, "PNG"))},
        {"share_longer.bin", longer},
    };
    for (const auto &[name, bytes] : seeds)
        out.add(kShareStream, QLatin1String(name), bytes);
}

// Recycle Bin indexes of both record lengths, naming deleted caches the harness puts beside them,
// a purged record and a drive past Z among them.
void addInfo2(SeedWriter &out)
{
    const std::vector<fx::Info2Entry> entries = {
        {"C:\\Photos\\Thumbs.db", 5, 2, 129000000000000000ULL, 2048},
        {"", 6, 2, 0, 0},
        {"A:\\thumbcache_256.DB", 0, 0, 1, 10},
        {"C:\\x\\Thumbs.db", 1, 40, 0, 1},
    };
    out.add(kInfo2, QStringLiteral("info2_800.bin"), fx::info2Bytes(entries, 800));
    out.add(kInfo2, QStringLiteral("info2_280.bin"), fx::info2Bytes(entries, 280));
}

void addLanguages(SeedWriter &out, const QString &langDir)
{
    for (const QFileInfo &info : QDir(langDir).entryInfoList({QStringLiteral("*.lang")}, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            out.add(kLanguage, info.fileName(), file.readAll());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: glintra_fuzz_seeds OUTDIR FIXTUREDIR LANGDIR\n";
        return 2;
    }
    SeedWriter out(QString::fromLocal8Bit(argv[1]));
    addFixtures(out, QString::fromLocal8Bit(argv[2]));
    addCombinedIndexes(out);
    addPictures(out);
    addShareStreams(out);
    addInfo2(out);
    addLanguages(out, QString::fromLocal8Bit(argv[3]));
    QTextStream(stdout) << out.written() << " seeds written\n";
    if (out.failed() > 0)
        err << out.failed() << " seeds could not be written\n";
    return out.failed() == 0 && out.written() > 0 ? 0 : 1;
}
