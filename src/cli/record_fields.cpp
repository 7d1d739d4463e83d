/*
 * Writes the nested JSON values of a listed row: an index record's cache offsets, an entry's
 * checksums and the resolved sizes. Each function writes its own key first, so it must be called
 * inside an open object, and writeSizes nests writeChecksums in an entry's object. Keys are given
 * in sorted order by hand, as the writer does not sort.
 */
#include "cli/record_fields.h"

#include "cli/json_writer.h"

#include <QFileInfo>

#include <algorithm>

namespace glintra::cli {

void writeCacheOffsets(JsonWriter &json, const TVistaList &index, const IndexLayout &layout)
{
    // The array ends at the layout's highest slot but is never shorter than kFirstNineSlots. A
    // highest slot of 11 asks for 12 numbers, and slots the layout skips are written too, so a
    // number's place is its slot.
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
        // The cheap test for shared data comes first, the comparison of characters only when it
        // fails. An empty first path matches the initial empty pair and gives an empty name.
        if (!r.cachePath.isSharedWith(lastPath) && r.cachePath != lastPath) {
            lastPath = r.cachePath;
            lastName = QFileInfo(r.cachePath).fileName();
        }
        json.field("cacheFile", lastName);
        if (r.entry) {
            json.key("entry");
            json.beginObject();
            // checksums may be shorter than resolved, or hold nothing for this size; the entry is
            // then written without them.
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
