// The CLI's JSON writer against QJsonDocument::toJson(Indented): the same document must give
// the same bytes, hostile strings included.

#include "cli/json_writer.h"
#include "model/display_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace glintra;
using namespace glintra::cli;

namespace {

// Writes a QJsonValue through the writer, an object's keys in the order it holds them.
void write(JsonWriter &json, const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        json.beginObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            json.key(it.key().toLatin1().constData());
            write(json, it.value());
        }
        json.endObject();
        break;
    }
    case QJsonValue::Array:
        json.beginArray();
        for (const QJsonValue &e : v.toArray())
            write(json, e);
        json.endArray();
        break;
    case QJsonValue::String: json.string(v.toString()); break;
    case QJsonValue::Double: json.number(v.toInteger()); break;
    case QJsonValue::Bool: json.boolean(v.toBool()); break;
    default: json.null(); break;
    }
}

QByteArray written(const QJsonObject &doc, JsonWriter::LoneHalves halves = JsonWriter::LoneHalves::Escape,
                   JsonWriter::Layout layout = JsonWriter::Layout::Indented)
{
    OutputBuffer out;
    JsonWriter json(out, halves, layout);
    write(json, doc);
    return out.bytes();
}

QByteArray qt(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QString units(std::initializer_list<char16_t> u)
{
    return QString(reinterpret_cast<const QChar *>(std::data(u)), qsizetype(u.size()));
}

} // namespace

TEST(JsonWriter, EscapesHostileStringsAsQtDoes)
{
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u)
        controls += QChar(u);
    const QString strings[] = {
        QString(),
        controls,
        QStringLiteral("quote \" backslash \\ slash / del \x7F"),
        units({0x80, 0x85, 0x9B, 0x9F, 0xA0, 0xE9, 0x7FF, 0x800}),
        units({0x2028, 0x2029, 0x202E, 0xFEFF, 0xFFFE, 0xFFFF}),
        QStringLiteral("café 日本 Ωmega 😀"),
        units({'a', 0xD800}),            // high half at the end
        units({0xD800, 'b'}),            // high half before a letter
        units({0xDC00, 'c'}),            // low half alone
        units({0xDC00, 0xD800}),         // halves in the wrong order
        units({0xD800, 0xD800, 0xDC00}), // a lone half, then a pair
        units({0xDBFF, 0xDFFF}),         // the last code point
        units({'n', 0, 'u', 'l'}),
    };
    for (const QString &s : strings) {
        const QJsonObject doc{{"s", s}};
        EXPECT_EQ(written(doc), qt(doc)) << qPrintable(s.toUtf8().toHex());
        // The CLI's form: lone halves as U+FFFD, as withoutLoneSurrogates gives them.
        EXPECT_EQ(written(doc, JsonWriter::LoneHalves::Replace), qt(QJsonObject{{"s", withoutLoneSurrogates(s)}}))
            << qPrintable(s.toUtf8().toHex());
    }
    OutputBuffer out;
    JsonWriter json(out);
    json.string(QLatin1StringView("\x01 caf\xE9"));
    EXPECT_EQ(out.bytes(), QByteArray("\"\\u0001 caf\xC3\xA9\""));
}

// A path's byte that is no UTF-8 (U+DC80 + byte) is written as the text shows it, \xHH.
TEST(JsonWriter, PathBytesThatAreNoUtf8AreWrittenAsTheTextShowsThem)
{
    OutputBuffer out;
    JsonWriter json(out, JsonWriter::LoneHalves::Replace);
    json.string(units({'c', 0xDCE9, '/', 0xDCFF, 0xDC7F}));
    EXPECT_EQ(out.bytes(), QByteArray("\"c\\\\xE9/\\\\xFF\xEF\xBF\xBD\""));
}

TEST(JsonWriter, LaysOutDocumentsAsQtDoes)
{
    const QJsonObject row{{"available", true},
                          {"damaged", false},
                          {"entry", QJsonObject{{"dataOffset", qint64(1) << 40}, {"dataSize", 0}, {"entryName", "x"}}},
                          {"negative", -4},
                          {"nothing", QJsonValue()},
                          {"offsets", QJsonArray{0, 4294967295LL, qint64(1) << 53}}};
    const QJsonObject docs[] = {
        {},
        {{"rows", QJsonArray{}}},
        {{"kind", "Win7Index"}, {"path", "/a/b"}, {"rows", QJsonArray{row, QJsonObject{}, row}}},
        {{"nested", QJsonArray{QJsonArray{}, QJsonArray{QJsonArray{1}}, QJsonObject{{"o", QJsonObject{}}}}}},
        {{"extremes", QJsonArray{std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), qint64(-1) << 53}}},
    };
    for (const QJsonObject &doc : docs) {
        EXPECT_EQ(written(doc), qt(doc)) << qt(doc).constData();
        // JSON Lines: QJsonDocument's compact form, on one line with its line break.
        EXPECT_EQ(written(doc, JsonWriter::LoneHalves::Escape, JsonWriter::Layout::Compact),
                  QJsonDocument(doc).toJson(QJsonDocument::Compact) + '\n')
            << qt(doc).constData();
    }
}
