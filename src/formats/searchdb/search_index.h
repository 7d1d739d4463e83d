#pragma once
// What a Windows Search database says about the files it indexed, keyed by the thumbnail
// cache id Windows stored beside each path: the same 8 bytes as a cache entry's hash (the
// SQLite databases of Windows 11), or those bytes reversed (the ESE databases of Vista and 7).

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace glintra {

struct IndexedFile {
    QString path;     // System.ItemPathDisplay, else System.ItemUrl
    QString fileName; // System.FileName
    qint64 size = -1; // System.Size; -1 when not recorded
    qint64 modified = 0; // System.DateModified as a FILETIME; 0 when not recorded
    qint64 workId = 0;   // the database's own number for the file
};

using ThumbnailCacheId = std::array<quint8, 8>;

class SearchIndex {
public:
    enum class Order { None, FileOrder, Reversed };
    struct Match {
        const IndexedFile *file = nullptr;
        Order order = Order::None;
        explicit operator bool() const { return file != nullptr; }
    };

    // The id bytes as the database stores them.
    void add(const ThumbnailCacheId &stored, IndexedFile file);
    // The file whose stored id equals id's bytes, else the one whose stored id is them reversed.
    // An all-zero id (a row without a hash) matches nothing.
    Match find(const ThumbnailCacheId &id) const;
    qsizetype size() const { return files_.size(); }

    QString sourcePath; // the database given, not any private copy
    QString formatName; // "SQLite", "ESE"

private:
    QHash<quint64, IndexedFile> files_;
};

struct SearchIndexLoad {
    std::shared_ptr<const SearchIndex> index;
    QString error; // one line, set when index is null
    bool cancelled = false; // the caller stopped the read; error says so
};

// How a caller watches and stops a read that may take long (a large database, or a window
// that must stay responsive). Both are called now and then on the reading thread.
struct SearchLoadControl {
    std::function<bool()> cancelled;                       // true ends the read at once
    std::function<void(qint64 done, qint64 total)> progress; // items read of total; total 0: unknown
    bool stop() const { return cancelled && cancelled(); }
    void report(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
};

// The error text of a read the caller cancelled.
QString searchLoadCancelledText();

// Reads the database at path. A database with a write-ahead log is read from a private copy
// made inside workFolder, so that nothing is ever written beside the evidence; one without is
// read in place, immutable.
SearchIndexLoad loadSearchIndex(const QString &path, const QString &workFolder, const SearchLoadControl &control = {});

} // namespace glintra
