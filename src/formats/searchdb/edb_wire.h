#pragma once
// What the ESE reader program writes to its standard output, and the reading of it on the
// other side of the pipe. One record after another, numbers 8 bytes little-endian, a text as
// its count of UTF-16 units and the units:
//   'F' id (8 bytes) workId size modified path fileName   a file found
//   'P' done total                                         records read of the table's count
//   'K'                                                    the end
//   'E' text                                               the failure that ended the reading
// The reading trusts no count the stream gives: a text longer than kMaxTextUnits or a tag of
// no record breaks the stream, and a record never needs more than kMaxRecordBytes.

#include "formats/searchdb/search_index.h"

#include <QByteArray>
#include <QString>

namespace glintra::edbwire {

// A Windows path holds at most 32,767 characters; longer texts are cut.
constexpr qint64 kMaxTextUnits = 32768;
constexpr qint64 kMaxRecordBytes = 1 + 8 + 3 * 8 + 2 * (8 + 2 * kMaxTextUnits);

void putFile(QByteArray &out, const ThumbnailCacheId &id, const IndexedFile &file);
void putProgress(QByteArray &out, qint64 done, qint64 total);
void putEnd(QByteArray &out);
void putFailure(QByteArray &out, const QString &text);

struct Message {
    enum class Kind { File, Progress, End, Failure } kind = Kind::End;
    ThumbnailCacheId id{};
    IndexedFile file;
    qint64 done = 0, total = 0;
    QString text;
};

class Parser {
public:
    enum class Result { Message, NeedMore, Broken };

    void feed(const char *bytes, qsizetype size);
    // The next whole record; NeedMore when the bytes so far end inside one.
    Result next(Message &message);

private:
    bool number(qint64 &n);
    bool text(QString &text, bool &broken);
    bool body(char tag, Message &message, bool &broken);

    QByteArray pending_;
    qsizetype pos_ = 0;
};

} // namespace glintra::edbwire
