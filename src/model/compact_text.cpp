/*
 * Stores the texts of list rows in little memory. A CompactText is one 64-bit word whose low two
 * bits tell how to read it: packed characters, a number, a file time, or a pointer to a counted
 * block; zero is the empty text. Storing picks the form, and toString() and view() turn it back
 * into characters. RowTexts keeps three such texts in the object and makes an array only when a
 * later one is not empty. Its spilled_ flag says which member of the union third_ is live, and
 * copying, moving and growing must keep the two in agreement.
 */
#include "model/compact_text.h"

#include "core/filetime.h"
#include "core/pooled_memory.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace glintra {

// Characters kept on the heap: the count, how many texts share them, whether they are one
// byte each, then the characters. Copies share the block (a list row and its record hold the
// same name), so it is never written after it is made.
struct CompactText::Block {
    quint32 size;
    std::atomic<quint32> refs;
    bool latin1;
    // The characters run on past the declared end of the struct. The alignment lets two-byte text
    // be read in place.
    alignas(char16_t) char data[1];

    // Both make() and release() take the size from here, so the pool gets back the size it handed
    // out. Eight characters need 8 bytes after the header as Latin-1 and 16 as UTF-16.
    static size_t bytesFor(qsizetype size, bool latin1)
    {
        return std::max(offsetof(Block, data) + size_t(size) * (latin1 ? 1 : 2), sizeof(Block));
    }
    // The block starts with one reference, the caller's, and its characters still to be filled in.
    // The memory is raw, so the atomic is constructed in place, not assigned.
    static Block *make(qsizetype size, bool latin1)
    {
        auto *block = static_cast<Block *>(pooled::allocate(bytesFor(size, latin1)));
        block->size = quint32(size);
        new (&block->refs) std::atomic<quint32>(1);
        block->latin1 = latin1;
        return block;
    }
};

namespace {

// Seven one-byte characters and one byte for tag and length fill the word.
constexpr int kInlineMax = 7;
constexpr qint64 kNumberLimit = qint64(1) << 61; // numbers kept in place lie within ±2^61

// The value of text when it is exactly what QString::number writes for it and small enough.
std::optional<qint64> canonicalNumber(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        i = 1;
    const qsizetype digits = text.size() - i;
    // Only text that reads back the same is taken: "007", "-0" and "+5" stay text. The length is
    // tested first, so text[i] is not read past the end of "-". Eighteen digits stay below 10^18,
    // so the sum cannot overflow.
    if (digits < 1 || digits > 18 || (text[i] == u'0' && (digits > 1 || negative)))
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (value >= kNumberLimit)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

// number(12) and the text "12" read alike but differ in bits_, one tagged as a number and the
// other packed, so unequal words do not prove unequal texts.
CompactText CompactText::number(qint64 n)
{
    CompactText out;
    if (n > -kNumberLimit && n < kNumberLimit)
        out.bits_ = (quint64(n) << 2) | kTagNumber;
    else
        out.assign(QString::number(n));
    return out;
}

// Keeps the time itself, to be formatted at each reading. From 2^62 up the shift would lose high
// bits, so the text is made at once.
CompactText CompactText::localTime(quint64 filetime)
{
    CompactText out;
    if (filetime == 0)
        return out; // no text
    if (filetime < (quint64(1) << 62))
        out.bits_ = (filetime << 2) | kTagLocalTime;
    else
        out.assign(fileTimeText(filetime));
    return out;
}

CompactText CompactText::fromUtf16Le(Bytes bytes)
{
    CompactText out;
    const size_t n = bytes.size() / 2;
    // A name too long to keep in place, all Latin-1 and not a number (nearly every name a cache
    // listing reads) goes straight into its block: what assign() would make of it, without the
    // characters put together as UTF-16 and looked over twice first.
    if (n > size_t(kInlineMax)) {
        // Eight bytes (four units) at a time: the high bytes all zero, then the low ones packed.
        const std::byte *units = bytes.data();
        const size_t words = n / 4;
        quint64 high = 0;
        for (size_t w = 0; w < words; ++w)
            high |= qFromLittleEndian<quint64>(units + 8 * w);
        // Keeps the upper byte of each unit, zero when all are below 0x100. The leftover units are
        // added after the mask, which would clear them.
        high &= 0xFF00FF00FF00FF00ULL;
        for (size_t i = 4 * words; i < n; ++i)
            high |= std::to_integer<unsigned>(units[2 * i + 1]);
        // Only a sign and up to 18 digits can be a number kept as one.
        bool number = n <= 19;
        // This test is wider than canonicalNumber: "00000000" passes as a number, goes on to
        // assign(), and gets its block there.
        for (size_t i = 0; number && i < n; ++i) {
            const auto c = std::to_integer<unsigned>(units[2 * i]);
            number = (c >= '0' && c <= '9') || (i == 0 && c == '-');
        }
        if (high == 0 && !number) {
            Block *block = Block::make(qsizetype(n), true);
            for (size_t w = 0; w < words; ++w) {
                const quint64 v = qFromLittleEndian<quint64>(units + 8 * w);
                // Squeezes out the zero bytes: "ABCD", read as 0x0044004300420041, becomes
                // 0x44434241.
                const auto four = quint32((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
                qToLittleEndian(four, block->data + 4 * w);
            }
            for (size_t i = 4 * words; i < n; ++i)
                block->data[i] = char(std::to_integer<unsigned>(units[2 * i]));
            out.bits_ = quint64(reinterpret_cast<quintptr>(block));
            return out;
        }
    }
    // Works byte by byte, so neither the alignment of the input nor the machine's byte order
    // matters.
    const auto unitsInto = [&](char16_t *units) {
        for (size_t i = 0; i < n; ++i)
            units[i] = char16_t(std::to_integer<unsigned>(bytes[2 * i]) | std::to_integer<unsigned>(bytes[2 * i + 1]) << 8);
    };
    // Names of common length are put together on the stack: no QString is made for them.
    std::array<char16_t, 256> local;
    if (n <= local.size()) {
        unitsInto(local.data());
        out.assign(QStringView(local.data(), qsizetype(n)));
    } else {
        std::vector<char16_t> units(n);
        unitsInto(units.data());
        out.assign(QStringView(units.data(), qsizetype(n)));
    }
    return out;
}

CompactText &CompactText::operator=(const QString &text)
{
    release();
    assign(text);
    return *this;
}

// Writes over bits_ unseen, so a block held before must already be released, as operator= does.
// "20240131" is too long to pack and becomes a number; "report.jpg" gets a block.
void CompactText::assign(QStringView text)
{
    bits_ = 0;
    if (text.isEmpty())
        return;
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    if (latin1 && text.size() <= kInlineMax) {
        quint64 bits = quint64(text.size()) << 2 | kTagInline;
        // Character i goes into byte i + 1: "AB" puts 0x41 in bits 8 to 15 and 0x42 in bits 16 to
        // 23, with the length 2 in bits 2 to 4.
        for (qsizetype i = 0; i < text.size(); ++i)
            bits |= quint64(text[i].unicode()) << (8 * (i + 1));
        bits_ = bits;
        return;
    }
    if (const auto n = canonicalNumber(text)) {
        bits_ = (quint64(*n) << 2) | kTagNumber;
        return;
    }
    Block *block = Block::make(text.size(), latin1);
    if (latin1) {
        for (qsizetype i = 0; i < text.size(); ++i)
            block->data[i] = char(text[i].unicode());
    } else {
        std::memcpy(block->data, text.utf16(), size_t(text.size()) * 2);
    }
    // The pointer goes in with no tag added, so the block's address must have its low two bits
    // clear.
    bits_ = quint64(reinterpret_cast<quintptr>(block));
}

// Takes bits_ for a pointer unchecked, so the text must be a heap one. Relaxed order is enough
// because the caller's own reference keeps the block alive.
void CompactText::retain() const
{
    reinterpret_cast<Block *>(bits_)->refs.fetch_add(1, std::memory_order_relaxed);
}

void CompactText::release()
{
    // An empty text has the same tag bits as a pointer, hence the test for zero.
    if (bits_ != 0 && (bits_ & kTagMask) == kTagHeap) {
        Block *block = reinterpret_cast<Block *>(bits_);
        // fetch_sub returns the count from before, so 1 means the last holder. The ordering makes
        // other threads' use of the block come before its release.
        if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pooled::release(block, Block::bytesFor(block->size, block->latin1));
    }
    bits_ = 0;
}

QString CompactText::toString() const
{
    if (bits_ == 0)
        return {};
    switch (bits_ & kTagMask) {
    case kTagInline: {
        const int n = int((bits_ >> 2) & 7);
        char chars[kInlineMax];
        for (int i = 0; i < n; ++i)
            chars[i] = char(bits_ >> (8 * (i + 1)));
        return QString::fromLatin1(chars, n);
    }
    case kTagNumber:
        return QString::number(numberValue());
    case kTagLocalTime:
        return fileTimeText(bits_ >> 2);
    default: {
        const auto *block = reinterpret_cast<const Block *>(bits_);
        if (block->latin1)
            return QString::fromLatin1(block->data, qsizetype(block->size));
        return QString(reinterpret_cast<const QChar *>(block->data), qsizetype(block->size));
    }
    }
}

// Avoids making a QString except for a time. The first pointer is for one-byte characters, the
// second for UTF-16. They lead into the scratch or the shared block, so a view lasts only while
// both stay as they are.
CompactText::View CompactText::view(Scratch &scratch) const
{
    if (bits_ == 0)
        return {};
    switch (bits_ & kTagMask) {
    case kTagInline: {
        const int n = int((bits_ >> 2) & 7);
        for (int i = 0; i < n; ++i)
            scratch.bytes[size_t(i)] = char(bits_ >> (8 * (i + 1)));
        return {scratch.bytes.data(), nullptr, n};
    }
    case kTagNumber: {
        // Digits written from the end of the scratch bytes backwards.
        const qint64 n = numberValue();
        quint64 magnitude = n < 0 ? quint64(-n) : quint64(n);
        char *end = scratch.bytes.data() + scratch.bytes.size(), *p = end;
        // Runs at least once, so 0 gives "0"; -42 writes '2', then '4', then the sign.
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (n < 0)
            *--p = '-';
        return {p, nullptr, qsizetype(end - p)};
    }
    case kTagLocalTime:
        scratch.text = toString();
        return {nullptr, reinterpret_cast<const char16_t *>(scratch.text.utf16()), scratch.text.size()};
    default: {
        const auto *block = reinterpret_cast<const Block *>(bits_);
        if (block->latin1)
            return {block->data, nullptr, qsizetype(block->size)};
        return {nullptr, reinterpret_cast<const char16_t *>(block->data), qsizetype(block->size)};
    }
    }
}

// The count is set before the texts go in, so the array is made at its final size: five non-empty
// texts need one array of three. Texts past kMaxTexts are dropped.
RowTexts::RowTexts(std::initializer_list<QString> texts)
{
    count_ = quint8(std::min<size_t>(texts.size(), kMaxTexts));
    qsizetype i = 0;
    for (const QString &t : texts)
        if (i < count_)
            set(i++, CompactText(t));
}

RowTexts::RowTexts(const QStringList &texts)
{
    count_ = quint8(std::min<qsizetype>(texts.size(), kMaxTexts));
    for (qsizetype i = 0; i < count_; ++i)
        set(i, CompactText(texts[i]));
}

RowTexts::RowTexts(const RowTexts &other) : first_(other.first_), count_(other.count_), spilled_(other.spilled_)
{
    if (!spilled_) {
        third_.text = other.third_.text;
        return;
    }
    // The empty text living in the union has to end before the pointer takes its place.
    third_.text.~CompactText();
    third_.more = new CompactText[size_t(count_ - 2)];
    std::copy(other.third_.more, other.third_.more + (count_ - 2), third_.more);
}

RowTexts::RowTexts(RowTexts &&other) noexcept
{
    takeTexts(other);
}

// The copy is complete before this row changes, so a failed allocation leaves the old texts whole.
RowTexts &RowTexts::operator=(const RowTexts &other)
{
    if (this != &other)
        *this = RowTexts(other);
    return *this;
}

RowTexts &RowTexts::operator=(RowTexts &&other) noexcept
{
    if (this != &other) {
        freeTexts();
        takeTexts(other);
    }
    return *this;
}

RowTexts::~RowTexts()
{
    freeTexts();
}

// Leaves the state takeTexts() starts from: no texts, no array, and third_.text live again.
void RowTexts::freeTexts() noexcept
{
    if (spilled_) {
        delete[] third_.more;
        new (&third_.text) CompactText();
        spilled_ = false;
    }
    third_.text = CompactText();
    first_ = {};
    count_ = 0;
}

// This row must not be spilled on entry, or the pointer to its array would be lost.
void RowTexts::takeTexts(RowTexts &other) noexcept
{
    first_ = std::move(other.first_);
    count_ = std::exchange(other.count_, 0);
    spilled_ = std::exchange(other.spilled_, false);
    if (!spilled_) {
        third_.text = std::move(other.third_.text);
        return;
    }
    third_.text.~CompactText();
    third_.more = other.third_.more;
    // The other row now counts as not spilled, so its destructor will use third_ as a text and
    // must find one there.
    new (&other.third_.text) CompactText();
}

// count_ must still be the old count here, as it tells how many texts to move; set() raises it
// afterwards.
void RowTexts::spill(qsizetype count)
{
    auto *more = new CompactText[size_t(count - 2)];
    if (spilled_) {
        std::move(third_.more, third_.more + (count_ - 2), more);
        delete[] third_.more;
    } else {
        more[0] = std::move(third_.text);
        third_.text.~CompactText();
    }
    third_.more = more;
    spilled_ = true;
}

RowTexts::RowTexts(qsizetype count) : count_(quint8(std::clamp<qsizetype>(count, 0, kMaxTexts))) {}

const CompactText &RowTexts::text(qsizetype i) const
{
    static const CompactText none;
    if (i < 0 || i >= count_)
        return none;
    if (i < kInPlace - 1)
        return first_[size_t(i)];
    if (spilled_)
        return third_.more[i - 2];
    // Without an array, a text past the third is counted but empty.
    return i == 2 ? third_.text : none;
}

QString RowTexts::value(qsizetype i) const
{
    return text(i).toString();
}

void RowTexts::set(qsizetype i, CompactText text)
{
    // Writing past the end grows the list, as assigning to a row's texts always has. The texts
    // past the first three get their block when one of them is not empty.
    if (i < 0 || i >= kMaxTexts)
        return;
    const qsizetype count = std::max<qsizetype>(count_, i + 1);
    // In a row of two, setting text 4 makes an array of three, while an empty text there only
    // raises the count to 5. The text came by value, so it may be a copy from this row even though
    // the old array is deleted here.
    if (i >= kInPlace && (spilled_ || !text.isEmpty()) && (!spilled_ || count > count_))
        spill(count);
    count_ = quint8(count);
    if (i < kInPlace - 1)
        first_[size_t(i)] = std::move(text);
    else if (spilled_)
        third_.more[i - 2] = std::move(text);
    else if (i == 2)
        third_.text = std::move(text);
}

// Empty texts are listed too, so positions in the list match those in the row.
QStringList RowTexts::toList() const
{
    QStringList out;
    out.reserve(count_);
    for (qsizetype i = 0; i < count_; ++i)
        out << value(i);
    return out;
}

} // namespace glintra
