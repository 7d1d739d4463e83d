/*
 * Builds the text of a freedesktop desktop entry and puts it on disk as a whole file. Command
 * arguments pass through two layers: each is quoted for the Exec key, then the joined line is
 * escaped like every other text value. Text building touches no disk; the writer takes finished
 * bytes, so the steps can be used apart. The writer reports failure by its result and an optional
 * message.
 */
#include "shell/desktop_entry.h"

#include "core/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>

namespace glintra {

namespace {

// Keeps a value on one line, since a raw line break would end the key and let the rest be read as
// a new one.
QString escapeValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default:
            // Other control characters have no escape; they would only damage the file.
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
                out += c;
        }
    }
    return out;
}

bool needsQuotes(const QString &argument)
{
    // An empty argument has to appear as a pair of quotes, or it would vanish between the joining
    // spaces.
    if (argument.isEmpty())
        return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

// Only an argument that is exactly a code counts. "%f" passes through as it is, while "a%f" is
// literal text and becomes "a%%f".
bool isFieldCode(const QString &argument)
{
    return argument.size() == 2 && argument[0] == QLatin1Char('%') && QStringLiteral("fFuUick").contains(argument[1]);
}

} // namespace

QString execArgument(const QString &argument)
{
    // A field code is expanded by the launcher into whole arguments and may not be quoted.
    if (isFieldCode(argument))
        return argument;
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Testing the argument before its percent signs were doubled gives the same answer, as % is
    // not in the reserved set: "50%" is written as 50%% without quotes.
    if (!needsQuotes(argument))
        return text;
    QString quoted = QStringLiteral("\"");
    // Inside double quotes these four characters keep a special meaning, so each gets a backslash;
    // the other reserved ones are covered by the quotes alone.
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QByteArray desktopEntryText(const DesktopEntry &entry)
{
    QStringList exec;
    for (const QString &argument : entry.command)
        exec << execArgument(argument);
    QString out = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    out += QStringLiteral("Name=") + escapeValue(entry.name) + QLatin1Char('\n');
    if (!entry.comment.isEmpty())
        out += QStringLiteral("Comment=") + escapeValue(entry.comment) + QLatin1Char('\n');
    // The order matters: a reader undoes the value escaping first and the quoting second. The
    // argument a$b is quoted as "a\$b" and stands in the file as "a\\$b", while a single backslash
    // in an argument ends up as four.
    out += QStringLiteral("Exec=") + escapeValue(exec.join(QLatin1Char(' '))) + QLatin1Char('\n');
    if (!entry.workingFolder.isEmpty())
        out += QStringLiteral("Path=") + escapeValue(entry.workingFolder) + QLatin1Char('\n');
    if (!entry.icon.isEmpty())
        out += QStringLiteral("Icon=") + escapeValue(entry.icon) + QLatin1Char('\n');
    // The list is closed by a semicolon as well as separated by them: two types give
    // image/png;image/jpeg; in the file.
    if (!entry.mimeTypes.isEmpty())
        out += QStringLiteral("MimeType=") + escapeValue(entry.mimeTypes.join(QLatin1Char(';'))) + QStringLiteral(";\n");
    if (entry.hidden)
        out += QStringLiteral("NoDisplay=true\n");
    out += QStringLiteral("Terminal=false\nCategories=Graphics;Viewer;\n");
    return out.toUtf8();
}

// A name that could leave the folder, hide the file or carry control characters is not repaired
// but replaced as a whole by the fixed fallback. Outer blanks are trimmed first, so a name of
// blanks only counts as empty.
QString shortcutFileName(const QString &productName)
{
    QString name = productName.trimmed();
    const bool unsafe = name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || std::all_of(name.begin(), name.end(), [](QChar c) { return c == QLatin1Char('.'); })
        || std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })
        || name.startsWith(QLatin1Char('.'));
    if (unsafe)
        name = QStringLiteral("Glintra");
    return name + QStringLiteral(".desktop");
}

bool writeDesktopEntry(const QString &path, const QByteArray &text, bool executable, QString *error)
{
    // Always returns false, so a caller can return its result directly; error may be null.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links, so a link is refused even when it points to a plain file. A
    // path that does not exist yet passes.
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(QStringLiteral("%1 is a link or not a plain file").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create %1").arg(folder));
    // Written under a fresh name beside it and renamed over it, so a link planted at the name in
    // between is replaced rather than written through.
    auto replacing = ReplacingFile::create(path);
    if (!replacing)
        return fail(QStringLiteral("Cannot write in %1").arg(folder));
    QFile &file = replacing->file();
    // Gives 0644, or 0755 with the execute bits added below.
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The order is needed: flush hands Qt's buffer to the system, and only then can fsync bring
    // those bytes to disk. A short write fails the size test. All of it comes before the commit,
    // so a failure here leaves the old file under its name.
    const bool written = file.write(text) == text.size() && file.flush() && file.setPermissions(mode)
        && ::fsync(file.handle()) == 0;
    if (!written || !replacing->commit())
        return fail(QStringLiteral("Cannot write %1").arg(path));
    return true;
}

} // namespace glintra
