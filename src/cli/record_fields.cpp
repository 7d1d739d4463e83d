#include "cli/record_fields.h"

#include "cli/json_writer.h"
#include "core/filetime.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace glintra::cli {

namespace {

FieldValue hashHex(const std::array<quint8, 8> &hash)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[16];
    for (size_t i = 0; i < hash.size(); ++i) {
        hex[2 * i] = kDigits[hash[i] >> 4];
        hex[2 * i + 1] = kDigits[hash[i] & 0xF];
    }
    return FieldValue::ofText(CompactText(QLatin1StringView(hex, 16)));
}

FieldValue text(const CompactText &s)
{
    return FieldValue::ofText(s);
}

FieldValue number(qint64 n)
{
    return FieldValue::ofNumber(n);
}

} // namespace

const RecordField kRecordFields[13] = {
    {"streamName", [](const TAList &r) { return text(r.streamName); }},
    {"entryName", [](const TAList &r) { return text(r.entryName); }},
    {"detailText", [](const TAList &r) { return text(r.detailText); }},
    {"timeKey", [](const TAList &r) { return text(r.timeKey); }},
    {"entryHash", [](const TAList &r) { return hashHex(r.entryHash); }},
    {"startOffset", [](const TAList &r) { return number(r.startOffset); }},
    {"endOffset", [](const TAList &r) { return number(r.endOffset); }},
    {"dataSize", [](const TAList &r) { return number(r.dataSize); }},
    {"headerOffset", [](const TAList &r) { return number(r.headerOffset); }},
    {"typeTag", [](const TAList &r) { return text(r.typeTag); }},
    {"kind", [](const TAList &r) { return number(r.kind); }},
    {"rotation", [](const TAList &r) { return number(r.rotation); }},
    {"inStorage", [](const TAList &r) { return number(r.inStorage); }},
};
static_assert(std::size(kRecordFields) == kFirstDecodePlace - kFirstRecordPlace);
static_assert(std::size(kRowColumns) == kFirstRecordPlace);
static_assert(std::size(kDecodeColumns) == kDamagedPlace - kFirstDecodePlace);

const char *rowKey(int place)
{
    if (place < kFirstRecordPlace)
        return kRowColumns[place];
    if (place < kFirstDecodePlace)
        return kRecordFields[place - kFirstRecordPlace].key;
    if (place < kDamagedPlace)
        return kDecodeColumns[place - kFirstDecodePlace];
    switch (place) {
    case kDamagedPlace: return kDamagedKey;
    case kNoImageDataPlace: return kNoImageDataKey;
    case kBeyondHeaderCountPlace: return kBeyondHeaderCountKey;
    case kModifiedUtcPlace: return kModifiedUtcKey;
    case kDetailTextUtcPlace: return kDetailTextUtcKey;
    case kDecodeTextPlace: return kDecodeTextKey;
    case kCacheOffsetsPlace: return kCacheOffsetsKey;
    case kSizesPlace: return kSizesKey;
    case kOriginalFilePlace: return kOriginalFileKey;
    default: return kChecksumsKey;
    }
}

const std::array<int, kRowPlaces> &jsonKeyOrder()
{
    static const std::array<int, kRowPlaces> order = [] {
        std::array<int, kRowPlaces> places;
        for (int i = 0; i < kRowPlaces; ++i)
            places[size_t(i)] = i;
        // ASCII keys: byte order is QJsonObject's order.
        std::sort(places.begin(), places.end(), [](int a, int b) { return std::strcmp(rowKey(a), rowKey(b)) < 0; });
        return places;
    }();
    return order;
}

int csvColumnCount(bool decode)
{
    return decode ? kDamagedPlace : kFirstDecodePlace;
}

QStringList csvColumns(bool decode)
{
    QStringList columns;
    for (int place = 0; place < csvColumnCount(decode); ++place)
        columns << QLatin1String(rowKey(place));
    return columns;
}

void fillRecordFields(RowValues &values, const TAList &record)
{
    for (int i = 0; i < int(std::size(kRecordFields)); ++i)
        values[size_t(kFirstRecordPlace + i)] = kRecordFields[i].value(record);
    values[kDamagedPlace] = record.damaged ? FieldValue::ofBoolean(true) : FieldValue();
    values[kNoImageDataPlace] = record.noImageData ? FieldValue::ofBoolean(true) : FieldValue();
    values[kBeyondHeaderCountPlace] = record.beyondHeaderCount ? FieldValue::ofBoolean(true) : FieldValue();
    values[kModifiedUtcPlace] = FieldValue();
    // An index entry's own time is its detail text.
    const QString utc = record.indexRecord && !record.detailText.isEmpty() ? recordUtcTime(record) : QString();
    values[kDetailTextUtcPlace] = utc.isEmpty() ? FieldValue() : FieldValue::ofText(utc);
}

QString recordUtcTime(const TAList &record)
{
    bool ok = false;
    const qint64 filetime = record.timeKey.isEmpty() ? 0 : record.timeKey.toString().toLongLong(&ok);
    return ok && filetime > 0 ? fileTimeUtcText(quint64(filetime)) : QString();
}

QStringList csvUtcColumns()
{
    return {QLatin1String(kModifiedUtcKey), QLatin1String(kDetailTextUtcKey)};
}

QString csvUtcValues(const RowValues &values)
{
    const auto text = [&](int place) { return values[size_t(place)].type == FieldValue::Type::Text ? values[size_t(place)].text.toString() : QString(); };
    return text(kModifiedUtcPlace) + QLatin1Char(',') + text(kDetailTextUtcPlace);
}

QStringList csvMarkColumns()
{
    return {QLatin1String(kNoImageDataKey), QLatin1String(kBeyondHeaderCountKey)};
}

QString csvMarkValues(const RowValues &values)
{
    const auto mark = [&](int place) { return values[size_t(place)].type == FieldValue::Type::Boolean ? QStringLiteral("true") : QStringLiteral("false"); };
    return mark(kNoImageDataPlace) + QLatin1Char(',') + mark(kBeyondHeaderCountPlace);
}

void writeCacheOffsets(JsonWriter &json, const TVistaList &index, const IndexLayout &layout)
{
    int slotCount = kFirstNineSlots;
    for (CacheSlot slot : layout.sizes)
        slotCount = std::max(slotCount, int(slot) + 1);
    json.key(kCacheOffsetsKey);
    json.beginArray();
    for (int slot = 0; slot < slotCount; ++slot)
        json.number(qint64(index.cacheOffsets[size_t(slot)]));
    json.endArray();
}

void writeChecksums(JsonWriter &json, const EntryChecksums &sums)
{
    const auto one = [&](const char *key, const StoredChecksum &sum, bool ok) {
        json.key(key);
        json.beginObject();
        json.field("computed", checksumHex(sum.computed));
        json.key("ok");
        json.boolean(ok);
        json.field("stored", checksumHex(sum.stored));
        json.endObject();
    };
    json.key(kChecksumsKey);
    json.beginObject();
    one("data", sums.data, sums.dataOk());
    one("header", sums.header, sums.headerOk());
    json.endObject();
}

void writeSizes(JsonWriter &json, const std::vector<IndexSizeResolution> &resolved,
                const std::vector<std::optional<EntryChecksums>> &checksums)
{
    // Each object's keys in their sorted order.
    json.key(kSizesKey);
    json.beginArray();
    for (size_t i = 0; i < resolved.size(); ++i) {
        const IndexSizeResolution &r = resolved[i];
        json.beginObject();
        json.key("available");
        json.boolean(r.available);
        // Every row names the same few databases: each name is taken from its path once.
        static thread_local QString lastPath, lastName;
        if (!r.cachePath.isSharedWith(lastPath) && r.cachePath != lastPath) {
            lastPath = r.cachePath;
            lastName = QFileInfo(r.cachePath).fileName();
        }
        json.field("cacheFile", lastName);
        if (r.entry) {
            json.key("entry");
            json.beginObject();
            if (i < checksums.size() && checksums[i])
                writeChecksums(json, *checksums[i]);
            json.field("dataOffset", r.entry->dataAt);
            json.field("dataSize", qint64(r.entry->dataSize));
            json.field("entryName", r.entry->entryName);
            json.endObject();
        }
        json.field("offset", qint64(r.offset));
        json.field("size", QLatin1StringView(sizeFileTag(r.slot)));
        json.endObject();
    }
    json.endArray();
}

} // namespace glintra::cli
