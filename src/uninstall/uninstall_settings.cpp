/*
 * Loads a settings file into a list of sections, answers questions about its keys from that list,
 * and edits it by dropping whole sections. Each section keeps its raw lines beside the decoded key
 * path, so saving is a matter of joining the lines again. Section 0 holds what precedes the first
 * header and has an empty path, which is why key searches start at index 1. Deletions change
 * memory alone until save() is called, and isEmptyBut() judges the text in memory, deletions
 * included.
 */
#include "uninstall/uninstall_settings.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>

namespace uninstall {

namespace {

// The viewer's own limit: a larger file is damage, and is left as it is.
constexpr qint64 kMaxHiveBytes = 4 * 1024 * 1024;

// Empty parts are dropped, so a leading, trailing or doubled backslash makes no difference, and an
// empty string gives an empty path.
QStringList splitPath(const QString &keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Section names write '%' and control characters as %XX.
QString decodeName(const QString &name)
{
    const auto hex = [](QChar c) { return QStringLiteral("0123456789abcdef").indexOf(c.toLower()); };
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Both digits must lie inside the name; otherwise the '%' is kept as it is. "%5C" gives 5
        // * 16 + 12 = 92, a backslash.
        if (name[i] == QLatin1Char('%') && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            out += QChar(ushort(hex(name[i + 1]) * 16 + hex(name[i + 2])));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A path counts as under itself, and everything is under an empty prefix. Callers that want an
// exact match compare the lengths as well.
bool isUnder(const QStringList &path, const QStringList &prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (!sameName(path[i], prefix[i]))
            return false;
    return true;
}

} // namespace

HiveFile::HiveFile(QString path)
    : path_(std::move(path))
{
    // Section 0 must exist before parsing starts, since lines found before a header go to
    // sections_.last().
    sections_.append(Section{});
    struct stat st {};
    QFile file(path_);
    // lstat does not follow links, so a link fails the plain-file test. Any refusal here leaves
    // the one empty section and read_ false.
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxHiveBytes
        || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.read(kMaxHiveBytes));
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 1) {
            QStringList names;
            // The split comes before decoding, so a backslash written as %5C stays inside its name
            // and does not start a new part.
            for (const QString &name : line.mid(1, line.size() - 2).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
                names << decodeName(name);
            sections_.append(Section{names, {raw}});
        } else {
            sections_.last().lines << raw;
        }
    }
    // Stays false when more bytes follow the limit, as when the file grew after the size check.
    read_ = file.atEnd();
}

bool HiveFile::keyExists(const QString &keyPath) const
{
    const QStringList path = splitPath(keyPath);
    // A key needs no section of its own: [A\B] alone makes A exist too. The empty path, the root,
    // exists in any file.
    for (qsizetype i = 1; i < sections_.size(); ++i)
        if (isUnder(sections_[i].path, path))
            return true;
    return path.isEmpty();
}

QString HiveFile::defaultValue(const QString &keyPath) const
{
    const QStringList path = splitPath(keyPath);
    for (qsizetype i = 1; i < sections_.size(); ++i) {
        if (sections_[i].path.size() != path.size() || !isUnder(sections_[i].path, path))
            continue;
        for (const QString &raw : sections_[i].lines) {
            const QString line = raw.trimmed();
            // The unnamed value: ""="text", with '\' and '"' escaped inside the quotes.
            if (!line.startsWith(QStringLiteral("\"\"")) || !line.mid(2).trimmed().startsWith(QLatin1Char('=')))
                continue;
            const QString data = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
            // Data that is not a quoted string ends the search with an empty result; later
            // sections are not tried.
            if (data.size() < 2 || !data.startsWith(QLatin1Char('"')) || !data.endsWith(QLatin1Char('"')))
                return {};
            QString out;
            for (qsizetype k = 1; k + 1 < data.size(); ++k) {
                // An escape drops its backslash and keeps the next character, so "a\\b" gives a\b.
                // A backslash right before the closing quote has nothing to escape and is kept.
                if (data[k] == QLatin1Char('\\') && k + 2 < data.size())
                    ++k;
                out += data[k];
            }
            return out;
        }
    }
    return {};
}

bool HiveFile::deleteKey(const QString &keyPath)
{
    const QStringList path = splitPath(keyPath);
    // The empty path is refused because every section lies under it, and the whole file would go.
    if (path.isEmpty() || !keyExists(keyPath))
        return false;
    // Going backwards keeps the indexes still to be visited valid after each removal.
    for (qsizetype i = sections_.size() - 1; i >= 1; --i)
        if (isUnder(sections_[i].path, path))
            sections_.removeAt(i);
    // The key above may have lived only as the path to this one; it stays, as in the registry.
    const QStringList parent = path.mid(0, path.size() - 1);
    // With [A\B\C] as the only section, deleting A\B\C appends an empty [A\B]. A top-level key has
    // no parent to keep.
    if (!parent.isEmpty() && !keyExists(parent.join(QLatin1Char('\\'))))
        sections_.append(Section{parent, {QStringLiteral("[") + parent.join(QLatin1Char('\\')) + QLatin1Char(']')}});
    changed_ = true;
    return true;
}

bool HiveFile::save()
{
    if (!changed_)
        return true;
    struct stat st {};
    // The path is tested again because it may have changed since loading; a file that has vanished
    // is not created anew.
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    QStringList lines;
    for (const Section &section : sections_)
        lines << section.lines;
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failure at any
    // step leaves the old text in place, and changed_ stays set for another try.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        return false;
    changed_ = false;
    return true;
}

bool HiveFile::isEmptyBut(const QStringList &emptyKeys) const
{
    // A file that was not read also has nothing but an empty section, and would otherwise pass for
    // an empty one.
    if (!read_)
        return false;
    const auto allowed = [&](const QStringList &path) {
        return std::any_of(emptyKeys.begin(), emptyKeys.end(), [&](const QString &key) {
            const QStringList keyPath = splitPath(key);
            return keyPath.size() == path.size() && isUnder(path, keyPath);
        });
    };
    for (const Section &section : sections_) {
        if (!section.path.isEmpty() && !allowed(section.path))
            return false;
        // A section's first line is its header; blank lines and comments hold nothing.
        for (qsizetype i = section.path.isEmpty() ? 0 : 1; i < section.lines.size(); ++i) {
            const QString line = section.lines[i].trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')))
                return false;
        }
    }
    return true;
}

} // namespace uninstall
