#pragma once
// The CLI's output as it goes, without building a document first: an output buffer that
// writes to a FILE in large pieces, and a JSON writer whose bytes are those of
// QJsonDocument::toJson(Indented) for the same document (four blanks an indent level,
// "key": value, strings escaped as Qt escapes them, an empty container still opened on its own
// line). The writer writes keys in the order it is given them: a QJsonObject holds its keys
// sorted, so callers give them sorted.

#include "model/compact_text.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <cstring>
#include <vector>

namespace glintra::cli {

class OutputBuffer {
public:
    // to: where full buffers go; null keeps every byte (bytes(), for tests).
    explicit OutputBuffer(FILE *to = nullptr) : to_(to), buffer_(kChunk) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Room for n more bytes at the end; commit(k) keeps the first k of them.
    char *room(size_t n)
    {
        if (used_ + n > buffer_.size())
            makeRoom(n);
        return buffer_.data() + used_;
    }
    void commit(size_t n) { used_ += n; }

    void append(char c) { *room(1) = c, commit(1); }
    void append(const char *data, size_t n) { std::memcpy(room(n), data, n), commit(n); }
    void append(const char *text) { append(text, std::strlen(text)); }
    // The text as UTF-8 (QString::toUtf8) and a line feed.
    void line(const QString &text);
    void flush();
    // What is kept when the buffer writes to no file.
    QByteArray bytes() const { return QByteArray(buffer_.data(), qsizetype(used_)); }

private:
    static constexpr size_t kChunk = 1 << 16;
    void makeRoom(size_t n);

    FILE *to_;
    std::vector<char> buffer_;
    size_t used_ = 0;
};

// Appends s as a JSON string, quotes included, escaped as QJsonDocument escapes it: ", \ and
// the C0 controls escaped (\b \f \n \r \t, else \u00xx), everything else as UTF-8, a lone
// surrogate half as \udxxx.
void appendJsonString(OutputBuffer &out, QStringView s);

class JsonWriter {
public:
    // Escape: a lone surrogate half as Qt writes it (\udxxx, which strict JSON readers refuse);
    // Replace: as U+FFFD, as withoutLoneSurrogates (model/display_text) gives it, but
    // U+DC80..U+DCFF, a path's byte that is no UTF-8, as the text \xHH that escapedText shows.
    enum class LoneHalves { Escape, Replace };
    // Indented: QJsonDocument's Indented format; Compact: each top-level value on one line and
    // ended by a line break (JSON Lines).
    enum class Layout { Indented, Compact };
    explicit JsonWriter(OutputBuffer &out, LoneHalves loneHalves = LoneHalves::Escape, Layout layout = Layout::Indented)
        : out_(out), replaceLoneHalves_(loneHalves == LoneHalves::Replace), compact_(layout == Layout::Compact)
    {
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The next value's key, in an object. Keys are ASCII names of our own, written as given.
    void key(const char *name);

    void string(QStringView s);
    void string(QLatin1StringView s);
    void string(const CompactText &s);
    void number(qint64 n);
    void boolean(bool b);
    void null();

    // key and value in one call.
    void field(const char *name, QStringView s) { key(name), string(s); }
    void field(const char *name, QLatin1StringView s) { key(name), string(s); }
    void field(const char *name, const CompactText &s) { key(name), string(s); }
    void field(const char *name, qint64 n) { key(name), number(n); }

private:
    void beginValue();
    void open(char bracket);
    void close(char bracket);
    void indent(size_t levels);

    OutputBuffer &out_;
    bool replaceLoneHalves_;
    bool compact_;
    std::vector<char> hasElements_; // per open container
    bool afterKey_ = false;
};

} // namespace glintra::cli
