/*
 * Converts a hive between its text and a list of keys, and supplies the lookups and name
 * comparisons that work on that list. Parsing goes line by line: a header picks or adds a key
 * through keyFor, and the value lines below it go in through putValue, so repeated sections and
 * values merge. Serializing follows the list's order and applies the escapes that parsing undoes.
 * Comments are not kept in the list, so they are lost when a parsed hive is written again.
 */
#include "shell/settings_ini.h"

#include <optional>

namespace glintra {

namespace {

// The range includes the line feed, on which the parser splits; escaping it keeps a header or
// value on one line.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString hexByte(ushort code)
{
    // Padded because hexAt reads exactly two digits: a line feed (10) becomes "0A".
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Setting bit 0x20 folds upper case onto lower: 'C' (0x43) becomes 0x63 and yields 12.
    if ((u | 0x20) >= 'a' && (u | 0x20) <= 'f')
        return (u | 0x20) - 'a' + 10;
    return -1;
}

// Two hex digits at text[pos], or -1.
int hexAt(QStringView text, qsizetype pos)
{
    if (pos + 2 > text.size())
        return -1;
    const int high = hexDigit(text[pos]);
    const int low = hexDigit(text[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

QString encodeKeyName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        // '%' itself must be escaped: a name containing "%41" is written as "%2541", otherwise it
        // would come back as "A".
        if (c == QLatin1Char('%') || isControl(c))
            out += QLatin1Char('%') + hexByte(c.unicode());
        else
            out += c;
    }
    return out;
}

QString decodeKeyName(QStringView name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands. After a good escape, the 2
        // added below and the loop's own step pass its three characters.
        const int v = name[i] == QLatin1Char('%') ? hexAt(name, i + 1) : -1;
        if (v >= 0) {
            out += QChar(v);
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

QString quote(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (isControl(c))
            out += QStringLiteral("\\x") + hexByte(c.unicode());
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// The quoted text starting at line[pos] (a '"'); pos ends past the closing quote.
std::optional<QString> unquote(QStringView line, qsizetype &pos)
{
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        // A backslash at the very end of the line has nothing to escape and is taken as text; the
        // loop then ends without a closing quote and the line is rejected.
        if (c != QLatin1Char('\\') || pos + 1 >= line.size()) {
            out += c;
            continue;
        }
        // For \x0A, v is 10 and pos moves 3 here and 1 in the loop, past all four characters. In
        // other cases the character after the backslash stands for itself, so \" gives a quote
        // that does not end the text.
        const int v = line[pos + 1] == QLatin1Char('x') ? hexAt(line, pos + 2) : -1;
        out += v >= 0 ? QChar(v) : line[pos + 1];
        pos += v >= 0 ? 3 : 1;
    }
    return std::nullopt; // no closing quote: a cut or damaged line
}

void skipSpaces(QStringView line, qsizetype &pos)
{
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
}

std::optional<std::variant<QString, quint32>> parseData(QStringView line, qsizetype pos)
{
    std::variant<QString, quint32> data;
    if (pos < line.size() && line[pos] == QLatin1Char('"')) {
        const auto text = unquote(line, pos);
        if (!text)
            return std::nullopt;
        data = *text;
    } else if (line.mid(pos).startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        pos += 6;
        const qsizetype start = pos;
        // Eight digits fill 32 bits, so toUInt cannot overflow. A ninth digit is left unread and
        // makes the end-of-line check below reject the line.
        while (pos < line.size() && pos - start < 8 && hexDigit(line[pos]) >= 0)
            ++pos;
        if (pos == start)
            return std::nullopt;
        data = line.mid(start, pos - start).toUInt(nullptr, 16);
    } else {
        return std::nullopt;
    }
    skipSpaces(line, pos);
    if (pos != line.size())
        return std::nullopt;
    return data;
}

std::optional<SettingsEntry> parseValueLine(QStringView line)
{
    // unquote steps over the first character without looking at it; parseSettingsIni has already
    // checked that it is a quote.
    qsizetype pos = 0;
    const auto name = unquote(line, pos);
    if (!name)
        return std::nullopt;
    skipSpaces(line, pos);
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return std::nullopt;
    ++pos;
    skipSpaces(line, pos);
    auto data = parseData(line, pos);
    if (!data)
        return std::nullopt;
    return SettingsEntry{*name, std::move(*data)};
}

QStringList parseSection(QStringView line)
{
    const QStringView inner = line.mid(1, line.size() - 2);
    QStringList path;
    for (QStringView part : inner.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        path << decodeKeyName(part);
    return path;
}

} // namespace

QStringList splitKeyPath(const QString &keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool sameSettingsName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Appending may move the stored keys, so the returned reference, like earlier ones into the hive,
// holds only until another key is added.
SettingsKey &keyFor(SettingsHive &hive, const QStringList &path)
{
    for (SettingsKey &key : hive)
        if (sameKeyPath(key.path, path))
            return key;
    hive.push_back(SettingsKey{path, {}});
    return hive.back();
}

void putValue(SettingsKey &key, SettingsEntry entry)
{
    for (SettingsEntry &existing : key.values) {
        if (sameSettingsName(existing.name, entry.name)) {
            existing.data = std::move(entry.data);
            return;
        }
    }
    key.values.push_back(std::move(entry));
}

bool sameKeyPath(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameSettingsName(a[i], b[i]))
            return false;
    return true;
}

SettingsHive parseSettingsIni(QByteArrayView bytes)
{
    SettingsHive hive;
    const QString text = QString::fromUtf8(bytes);
    int current = -1; // values before the first section belong to no key
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A cut header must not hand the values below it to the key above.
            current = -1;
            if (line.size() > 1 && line.endsWith(QLatin1Char(']'))) {
                const SettingsKey &key = keyFor(hive, parseSection(line));
                // An index rather than a pointer, since a later header may append a key and move
                // the others.
                current = int(&key - hive.data());
            }
        } else if (line.startsWith(QLatin1Char('"')) && current >= 0) {
            // A malformed value line is dropped alone; the lines after it still go to the current
            // key.
            if (auto entry = parseValueLine(line))
                putValue(hive[size_t(current)], std::move(*entry));
        }
    }
    return hive;
}

QByteArray serializeSettingsIni(const SettingsHive &hive)
{
    QString out = QStringLiteral("; Glintra3 settings: one section per key\n");
    for (const SettingsKey &key : hive) {
        QStringList names;
        for (const QString &name : key.path)
            names << encodeKeyName(name);
        out += QStringLiteral("\n[") + names.join(QLatin1Char('\\')) + QStringLiteral("]\n");
        for (const SettingsEntry &entry : key.values) {
            // An empty name, which the association keys use for their values, is written as ""
            // before the '=' and parses back as empty.
            out += quote(entry.name) + QLatin1Char('=');
            if (const auto *number = std::get_if<quint32>(&entry.data))
                out += QStringLiteral("dword:%1").arg(*number, 8, 16, QLatin1Char('0'));
            else
                out += quote(std::get<QString>(entry.data));
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

} // namespace glintra
