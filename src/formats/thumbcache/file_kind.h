#pragma once
// What kind of thumbnail file the first bytes announce. Caches and indexes are classified by
// their layout tables, so a generation added there is recognised here without a change.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/index_layout.h"

#include <QString>

namespace glintra {

enum class FileFormat { NotRecognised, CompoundDocument, Cache, Index, OtherIndex };

struct ThumbFileKind {
    FileFormat format = FileFormat::NotRecognised;
    const CacheLayout *cache = nullptr; // for FileFormat::Cache
    const IndexLayout *index = nullptr; // for FileFormat::Index

    // "NotRecognised", "CompoundDocument", a layout's name, "OtherIndex".
    QString name() const;
    friend bool operator==(const ThumbFileKind &, const ThumbFileKind &) = default;

    // Names for the kinds tests and callers compare with.
    static const ThumbFileKind NotRecognised, CompoundDocument, OtherIndex;
    static const ThumbFileKind VistaCache, Win7Cache, Win8Cache, VistaIndex, Win7Index, Win8Index;
    static const ThumbFileKind Win8v26Cache, Win8v28Cache, Win81Cache, Win10Cache, Win81Index, Win10Index;
};

inline constexpr ThumbFileKind ThumbFileKind::NotRecognised{};
inline constexpr ThumbFileKind ThumbFileKind::CompoundDocument{FileFormat::CompoundDocument};
inline constexpr ThumbFileKind ThumbFileKind::OtherIndex{FileFormat::OtherIndex};
inline constexpr ThumbFileKind ThumbFileKind::VistaCache{FileFormat::Cache, &cacheLayout(CacheGeneration::Vista)};
inline constexpr ThumbFileKind ThumbFileKind::Win7Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win7)};
inline constexpr ThumbFileKind ThumbFileKind::Win8Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win8)};
inline constexpr ThumbFileKind ThumbFileKind::VistaIndex{FileFormat::Index, nullptr, &indexLayout(IndexGeneration::Vista)};
inline constexpr ThumbFileKind ThumbFileKind::Win7Index{FileFormat::Index, nullptr, &indexLayout(IndexGeneration::Win7)};
inline constexpr ThumbFileKind ThumbFileKind::Win8Index{FileFormat::Index, nullptr, &indexLayout(IndexGeneration::Win8)};
inline constexpr ThumbFileKind ThumbFileKind::Win8v26Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win8v26)};
inline constexpr ThumbFileKind ThumbFileKind::Win8v28Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win8v28)};
inline constexpr ThumbFileKind ThumbFileKind::Win81Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win81)};
inline constexpr ThumbFileKind ThumbFileKind::Win10Cache{FileFormat::Cache, &cacheLayout(CacheGeneration::Win10)};
inline constexpr ThumbFileKind ThumbFileKind::Win81Index{FileFormat::Index, nullptr, &indexLayout(IndexGeneration::Win81)};
inline constexpr ThumbFileKind ThumbFileKind::Win10Index{FileFormat::Index, nullptr, &indexLayout(IndexGeneration::Win10)};

// The kind from the first twelve bytes (fewer when the file is shorter) and the file's size.
// The four-letter signatures ignore ASCII letter case; only a version field's first byte counts.
ThumbFileKind classifySignature(Bytes head, qint64 fileSize);

} // namespace glintra
