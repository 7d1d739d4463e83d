// hostile_json_check CLI FILE catalog|cache|any [ARG...]: runs `CLI list FILE --json [ARG...]`
// and checks that the output is valid UTF-8 and valid JSON, that no string in it holds half of
// a surrogate pair, and that it is byte for byte what QJsonDocument writes for the document it
// holds (the CLI writes its JSON as it goes, in the format scripts have always read). On a
// fixture of hostile names (catalog, cache) each row's name must be the fixture's name as the
// reader reads it (a Catalog name ends at its NUL, a cache name after 2048 characters) with only
// its lone surrogate halves replaced by U+FFFD.

#include "thumbsdb_writer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>

namespace fx = glintra::fixtures;

namespace {

bool isLone(const QString &s, qsizetype i)
{
    if (s[i].isHighSurrogate())
        return i + 1 == s.size() || !s[i + 1].isLowSurrogate();
    return s[i].isLowSurrogate() && (i == 0 || !s[i - 1].isHighSurrogate());
}

// The cache reader keeps the first 4096 bytes of an entry's name.
constexpr qsizetype kCacheNameUnits = 2048;

// Written apart from the CLI's own replacement, so that one checks the other.
QString expectedName(QString name, bool catalog)
{
    if (catalog && name.contains(QChar(0)))
        name.truncate(name.indexOf(QChar(0)));
    if (!catalog)
        name.truncate(kCacheNameUnits);
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i)
        out += isLone(name, i) ? QChar(QChar::ReplacementCharacter) : name[i];
    return out;
}

bool hasLoneHalf(const QJsonValue &v)
{
    if (v.isString()) {
        const QString s = v.toString();
        for (qsizetype i = 0; i < s.size(); ++i)
            if (isLone(s, i))
                return true;
        return false;
    }
    const auto lone = [](const QJsonValue &e) { return hasLoneHalf(e); };
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        return std::any_of(a.begin(), a.end(), lone);
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        return std::any_of(o.begin(), o.end(), lone);
    }
    return false;
}

int fail(const char *what, qsizetype row = -1)
{
    std::fprintf(stderr, "hostile_json_check: %s%s\n", what, row < 0 ? "" : qPrintable(QStringLiteral(" (row %1)").arg(row + 1)));
    return 1;
}

QByteArray runList(const QString &cli, const QString &file, const QStringList &more, int *status)
{
    QProcess p;
    p.start(cli, QStringList{QStringLiteral("list"), file, QStringLiteral("--json")} + more);
    p.waitForFinished(60000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

int checkRows(const QJsonArray &rows, bool catalog)
{
    const QStringList names = fx::hostileNames(catalog ? fx::kLongestCatalogName : 4000);
    if (rows.size() != names.size())
        return fail("row count differs from the fixture's names");
    for (qsizetype k = 0; k < rows.size(); ++k)
        if (rows[k].toObject().value(QStringLiteral("name")).toString() != expectedName(names[k], catalog))
            return fail("name differs from the fixture's", k);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return fail("usage: hostile_json_check CLI FILE catalog|cache|any [ARG...]");
    int status = 0;
    const QByteArray out = runList(args[1], args[2], args.mid(4), &status);
    if (status != 0)
        return fail("the CLI failed");
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(out));
    if (utf8.hasError())
        return fail("output is not valid UTF-8");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail("output is not a JSON object");
    if (hasLoneHalf(doc.object()))
        return fail("a string holds half of a surrogate pair");
    if (doc.toJson(QJsonDocument::Indented) != out)
        return fail("output differs from QJsonDocument's for the same document");
    if (args[3] == QLatin1String("any"))
        return 0;
    return checkRows(doc.object().value(QStringLiteral("rows")).toArray(), args[3] == QLatin1String("catalog"));
}
