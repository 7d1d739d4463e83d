#include "cli/record_fields.h"

#include <QFileInfo>

namespace glintra::cli {

namespace {

QString hashHex(const std::array<quint8, 8> &hash)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(hash.data()), 8).toHex().toUpper());
}

} // namespace

const RecordField kRecordFields[13] = {
    {"streamName", [](const TAList &r) { return QJsonValue(r.streamName); }},
    {"entryName", [](const TAList &r) { return QJsonValue(r.entryName); }},
    {"detailText", [](const TAList &r) { return QJsonValue(r.detailText); }},
    {"timeKey", [](const TAList &r) { return QJsonValue(r.timeKey); }},
    {"entryHash", [](const TAList &r) { return QJsonValue(hashHex(r.entryHash)); }},
    {"startOffset", [](const TAList &r) { return QJsonValue(r.startOffset); }},
    {"endOffset", [](const TAList &r) { return QJsonValue(r.endOffset); }},
    {"dataSize", [](const TAList &r) { return QJsonValue(r.dataSize); }},
    {"headerOffset", [](const TAList &r) { return QJsonValue(r.headerOffset); }},
    {"typeTag", [](const TAList &r) { return QJsonValue(r.typeTag); }},
    {"kind", [](const TAList &r) { return QJsonValue(r.kind); }},
    {"rotation", [](const TAList &r) { return QJsonValue(r.rotation); }},
    {"inStorage", [](const TAList &r) { return QJsonValue(r.inStorage); }},
};

QStringList csvColumns(bool decode)
{
    QStringList columns;
    for (const char *c : kRowColumns)
        columns << QLatin1String(c);
    for (const RecordField &f : kRecordFields)
        columns << QLatin1String(f.key);
    if (decode)
        for (const char *c : kDecodeColumns)
            columns << QLatin1String(c);
    return columns;
}

QString asRead(const QString &text)
{
    return text;
}

QJsonObject recordFields(const TAList &record, const TVistaList *index, TextForm text)
{
    QJsonObject o;
    for (const RecordField &f : kRecordFields) {
        const QJsonValue v = f.value(record);
        o.insert(QLatin1String(f.key), v.isString() ? QJsonValue(text(v.toString())) : v);
    }
    if (record.damaged)
        o.insert(QLatin1String(kDamagedKey), true);
    if (index) {
        QJsonArray offsets;
        for (quint32 v : index->cacheOffsets)
            offsets.append(qint64(v));
        o.insert(QLatin1String(kCacheOffsetsKey), offsets);
    }
    return o;
}

QJsonArray sizesJson(const std::vector<IndexSizeResolution> &resolved, TextForm text)
{
    QJsonArray sizes;
    for (const IndexSizeResolution &r : resolved) {
        QJsonObject o{{QStringLiteral("size"), QLatin1String(sizeFileTag(r.slot))},
                      {QStringLiteral("offset"), qint64(r.offset)},
                      {QStringLiteral("cacheFile"), text(QFileInfo(r.cachePath).fileName())},
                      {QStringLiteral("available"), r.available}};
        if (r.entry)
            o.insert(QStringLiteral("entry"), QJsonObject{{QStringLiteral("entryName"), text(r.entry->entryName)},
                                                          {QStringLiteral("dataOffset"), r.entry->dataAt},
                                                          {QStringLiteral("dataSize"), qint64(r.entry->dataSize)}});
        sizes.append(o);
    }
    return sizes;
}

} // namespace glintra::cli
