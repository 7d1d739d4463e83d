// Writes the large files the listing benchmarks and the figures of bench/README.md use:
//   DIR/cache/thumbcache_256.db and DIR/cache/thumbcache_idx.db (ENTRIES entries, 2 KiB images)
//   DIR/Thumbs.db (THUMBS entries)
//   DIR/carve.bin (CARVE_MIB MiB of noise with a JFIF image in every MiB), when CARVE_MIB is given
// make_large DIR [ENTRIES] [THUMBS] [CARVE_MIB]

#include "cache_writer.h"
#include "carve_writer.h"
#include "thumbsdb_writer.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make_large DIR [ENTRIES] [THUMBS] [CARVE_MIB]\n");
        return 2;
    }
    const QDir dir(args[0]);
    const int entries = args.value(1, QStringLiteral("200000")).toInt();
    const int thumbs = args.value(2, QStringLiteral("100000")).toInt();
    const int carveMib = args.value(3, QStringLiteral("0")).toInt();
    QDir().mkpath(dir.filePath(QStringLiteral("cache")));
    using namespace glintra::fixtures;
    const QString cache = dir.filePath(QStringLiteral("cache/thumbcache_256.db"));
    const QString index = dir.filePath(QStringLiteral("cache/thumbcache_idx.db"));
    if (entries > 0 && (!writeLargeCacheDb(cache, entries, 2048) || !writeLargeIndexDb(index, entries, 2048))) {
        std::fprintf(stderr, "make_large: could not write the cache and index\n");
        return 1;
    }
    if (thumbs > 0 && !writeLargeThumbsDb(dir.filePath(QStringLiteral("Thumbs.db")), thumbs)) {
        std::fprintf(stderr, "make_large: could not write Thumbs.db\n");
        return 1;
    }
    if (carveMib > 0 && !writeLargeCarvingFile(dir.filePath(QStringLiteral("carve.bin")), carveMib)) {
        std::fprintf(stderr, "make_large: could not write carve.bin\n");
        return 1;
    }
    return 0;
}
