#pragma once
// The texts of list rows and item records, kept in eight bytes each: a list of a million rows
// holds a few bytes a text instead of a QString and its block.

#include "core/le_fields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace glintra {

// Nothing; up to seven Latin-1 characters in place; the decimal digits of a number; the local
// date-time text of a FILETIME; or characters of its own on the heap (one byte each when they
// are all Latin-1). Reads as the QString it was given: the same characters, nothing folded.
class CompactText {
public:
    CompactText() = default;
    explicit CompactText(QStringView text) { assign(text); }
    explicit CompactText(const QString &text) { assign(text); }
    // The decimal digits of n, as QString::number writes them.
    static CompactText number(qint64 n);
    // The text fileTimeText(filetime) gives in the locale in force when it is read.
    static CompactText localTime(quint64 filetime);
    // The UTF-16 little-endian units of bytes (an odd last byte left out), as a QString made of
    // them would read.
    static CompactText fromUtf16Le(Bytes bytes);

    // Copies and moves are inline: a listing makes several per row, and only a text on the
    // heap has a count of its sharers to keep (numbers, short names and nothing have none).
    CompactText(const CompactText &other) : bits_(other.bits_)
    {
        if (onHeap())
            retain();
    }
    CompactText(CompactText &&other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    CompactText &operator=(const CompactText &other)
    {
        if (this != &other) {
            if (onHeap())
                release();
            bits_ = other.bits_;
            if (onHeap())
                retain();
        }
        return *this;
    }
    CompactText &operator=(CompactText &&other) noexcept
    {
        if (this != &other) {
            if (onHeap())
                release();
            bits_ = other.bits_;
            other.bits_ = 0;
        }
        return *this;
    }
    CompactText &operator=(const QString &text);
    ~CompactText()
    {
        if (onHeap())
            release();
    }

    QString toString() const;
    operator QString() const { return toString(); }
    bool isEmpty() const { return bits_ == 0; }
    bool isLocalTime() const { return (bits_ & kTagMask) == kTagLocalTime; }
    // The number it holds as digits, when it was made of one.
    bool holdsNumber() const { return (bits_ & kTagMask) == kTagNumber; }
    qint64 numberValue() const { return qint64(bits_) >> 2; }

    // The characters without building a QString: Latin-1 bytes or UTF-16 units. Texts kept in
    // place, and numbers, are written into scratch; a local time reads as its text in text.
    struct View {
        const char *latin1 = nullptr;
        const char16_t *utf16 = nullptr;
        qsizetype size = 0;
        char16_t at(qsizetype i) const { return latin1 ? char16_t(uchar(latin1[i])) : utf16[i]; }
    };
    struct Scratch {
        std::array<char, 24> bytes{};
        QString text;
    };
    View view(Scratch &scratch) const;

    // QString's conversions, for the callers that read a record field as text.
    qlonglong toLongLong(bool *ok = nullptr, int base = 10) const { return toString().toLongLong(ok, base); }
    qulonglong toULongLong(bool *ok = nullptr, int base = 10) const { return toString().toULongLong(ok, base); }

    friend bool operator==(const CompactText &a, const CompactText &b) { return a.toString() == b.toString(); }
    friend bool operator==(const CompactText &a, const QString &b) { return a.toString() == b; }
    friend bool operator==(const QString &a, const CompactText &b) { return a == b.toString(); }
    friend bool operator==(const CompactText &a, const char *b) { return a.toString() == QLatin1String(b); }
    friend bool operator==(const CompactText &a, QLatin1String b) { return a.toString() == b; }

private:
    static constexpr quint64 kTagMask = 3;
    static constexpr quint64 kTagHeap = 0, kTagInline = 1, kTagNumber = 2, kTagLocalTime = 3;
    struct Block;

    bool onHeap() const { return bits_ != 0 && (bits_ & kTagMask) == kTagHeap; }
    void assign(QStringView text);
    // One sharer more or fewer of the heap block; the last one frees it. release() empties
    // the text.
    void retain() const;
    void release();

    quint64 bits_ = 0;
};
static_assert(sizeof(CompactText) == 8);

// A row's sub-item texts (name, modified and the texts kept but not shown), with QStringList's
// reading and writing: value(i), [i], size(). The first three are held in place (a cache row's
// start offset among them, so listing a cache allocates no block per row); once a text past
// them is not empty, the third place holds a block with the third and all after it instead.
// That keeps the whole in 32 bytes, a list row in 48.
class RowTexts {
public:
    RowTexts() = default;
    // count texts, all empty.
    explicit RowTexts(qsizetype count);
    RowTexts(std::initializer_list<QString> texts);
    RowTexts(const QStringList &texts);
    RowTexts(const RowTexts &other);
    RowTexts(RowTexts &&other) noexcept;
    RowTexts &operator=(const RowTexts &other);
    RowTexts &operator=(RowTexts &&other) noexcept;
    ~RowTexts();

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QString value(qsizetype i) const;
    QString at(qsizetype i) const { return value(i); }
    const CompactText &text(qsizetype i) const;
    void set(qsizetype i, CompactText text);
    QStringList toList() const;

    // A text of the row as something to read and to assign a QString to.
    class Ref {
    public:
        Ref(RowTexts &texts, qsizetype i) : texts_(texts), i_(i) {}
        operator QString() const { return texts_.value(i_); }
        QString toString() const { return texts_.value(i_); }
        Ref &operator=(const QString &text)
        {
            texts_.set(i_, CompactText(text));
            return *this;
        }
        bool isEmpty() const { return texts_.text(i_).isEmpty(); }

    private:
        RowTexts &texts_;
        qsizetype i_;
    };
    Ref operator[](qsizetype i) { return Ref(*this, i); }
    QString operator[](qsizetype i) const { return value(i); }

    friend bool operator==(const RowTexts &a, const QStringList &b) { return a.toList() == b; }

private:
    static constexpr int kInPlace = 3;
    static constexpr int kMaxTexts = 255;
    // The third text in place, or the block of texts 2 .. count_-1 once spilled_.
    union Third {
        CompactText text;
        CompactText *more;
        Third() : text() {}
        ~Third() {}
    };
    // Frees every text, leaving none.
    void freeTexts() noexcept;
    // Takes other's texts into this emptied one, leaving other empty.
    void takeTexts(RowTexts &other) noexcept;
    // Moves the third text and those after it into a block of count - 2 texts.
    void spill(qsizetype count);

    std::array<CompactText, kInPlace - 1> first_;
    Third third_;
    quint8 count_ = 0;
    bool spilled_ = false;
};
static_assert(sizeof(RowTexts) <= 32);

} // namespace glintra
