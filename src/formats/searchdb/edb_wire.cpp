/*
 * Serialises found files, progress counts, the end mark and a failure into tagged byte records,
 * and parses the same records back out of a stream that arrives in arbitrary pieces. The put
 * functions append to the caller's buffer. On the other side, bytes go in through feed, and next
 * is called until it stops returning Message. Both directions must keep the same field order,
 * since the records carry no field names.
 */
#include "formats/searchdb/edb_wire.h"

#include <QtEndian>

#include <cstring>

namespace glintra::edbwire {

namespace {

void putNumber(QByteArray &out, qint64 n)
{
    char b[8];
    qToLittleEndian(n, b);
    out.append(b, 8);
}

void putText(QByteArray &out, const QString &text)
{
    // Cutting to the limit the parser checks means a text written here is never refused there as
    // too long.
    const qsizetype units = std::min<qsizetype>(text.size(), kMaxTextUnits);
    putNumber(out, units);
    out.append(reinterpret_cast<const char *>(text.utf16()), units * 2);
}

} // namespace

void putFile(QByteArray &out, const ThumbnailCacheId &id, const IndexedFile &file)
{
    out.append('F');
    out.append(reinterpret_cast<const char *>(id.data()), qsizetype(id.size()));
    putNumber(out, file.workId);
    putNumber(out, file.size);
    putNumber(out, file.modified);
    putText(out, file.path);
    putText(out, file.fileName);
}

void putProgress(QByteArray &out, qint64 done, qint64 total)
{
    out.append('P');
    putNumber(out, done);
    putNumber(out, total);
}

void putEnd(QByteArray &out)
{
    out.append('K');
}

void putFailure(QByteArray &out, const QString &text)
{
    out.append('E');
    putText(out, text);
}

void Parser::feed(const char *bytes, qsizetype size)
{
    // What was read is dropped first, so the buffer holds at most one record and the new bytes.
    pending_.remove(0, pos_);
    // The cursor counts from the front of the buffer, so it must return to zero together with the
    // removal.
    pos_ = 0;
    pending_.append(bytes, size);
}

bool Parser::number(qint64 &n)
{
    if (pending_.size() - pos_ < 8)
        return false;
    n = qFromLittleEndian<qint64>(pending_.constData() + pos_);
    pos_ += 8;
    return true;
}

// On failure the cursor may already stand behind the count; next puts it back. Only an impossible
// count sets broken, while missing bytes leave it false.
bool Parser::text(QString &text, bool &broken)
{
    qint64 units = 0;
    if (!number(units))
        return false;
    // This comes before the resize and the multiplication, so a negative or huge count reaches
    // neither.
    if (units < 0 || units > kMaxTextUnits) {
        broken = true;
        return false;
    }
    if (pending_.size() - pos_ < units * 2)
        return false;
    text.resize(qsizetype(units));
    std::memcpy(text.data(), pending_.constData() + pos_, size_t(units * 2));
    pos_ += qsizetype(units * 2);
    return true;
}

bool Parser::body(char tag, Message &m, bool &broken)
{
    switch (tag) {
    case 'F':
        m.kind = Message::Kind::File;
        if (pending_.size() - pos_ < qsizetype(m.id.size()))
            return false;
        std::memcpy(m.id.data(), pending_.constData() + pos_, m.id.size());
        pos_ += qsizetype(m.id.size());
        // The && chain reads the fields in wire order and stops at the first incomplete one.
        return number(m.file.workId) && number(m.file.size) && number(m.file.modified) && text(m.file.path, broken)
            && text(m.file.fileName, broken);
    case 'P': m.kind = Message::Kind::Progress; return number(m.done) && number(m.total);
    case 'K': m.kind = Message::Kind::End; return true;
    case 'E': m.kind = Message::Kind::Failure; return text(m.text, broken);
    default: broken = true; return false;
    }
}

Parser::Result Parser::next(Message &message)
{
    if (pos_ >= pending_.size())
        return Result::NeedMore;
    const qsizetype start = pos_;
    const char tag = pending_.at(pos_++);
    message = Message{};
    bool broken = false;
    if (body(tag, message, broken))
        return Result::Message;
    if (broken)
        return Result::Broken;
    // Rewinding to the tag makes the next call reread the record from its start. With 10 bytes of
    // a 17-byte 'P' record, the tag and done are read, total fails, and all 10 bytes stay for the
    // next feed.
    pos_ = start;
    return Result::NeedMore;
}

} // namespace glintra::edbwire
