/*
 * Builds the paths that extracted images are written to, out of a row's name, number or hash.
 * plainOutputName and hashOutputName join the folder, a cleaned stem, the suffix and a cleaned
 * extension without looking at the disk. MakeOutputName passes the plain name on to freeName,
 * which turns to MakeUniqueName when the path is taken. Nothing is created here, so a path is free
 * only at the moment of the check; writeNewFile copes with one taken in between.
 */
#include "extract/output_names.h"

#include "core/path_bytes.h"
#include "model/thumbnail_list.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace glintra {

namespace {

// File systems take 255 bytes of a name; the stem leaves room for the suffix, a counter and
// the extension.
constexpr qsizetype kMaxStemBytes = 200;

QString lastPart(const QString &name)
{
    // Without a separator both searches give -1, so the cut starts at 0 and keeps the whole name;
    // "C:\a/b.jpg" gives "b.jpg".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

QString cutToBytes(QString text, qsizetype maxBytes)
{
    // The limit counts UTF-8 bytes while the text shrinks by UTF-16 units: 150 letters "é" are 300
    // bytes and come back as 100 letters.
    while (text.toUtf8().size() > maxBytes) {
        text.chop(1);
        // A surrogate pair is cut whole.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QLatin1Char('/');
}

bool pathTaken(const QString &path)
{
    struct stat st;
    // Any failure of statPath reads as free, not just a missing entry.
    return statPath(path, &st, false) == 0;
}

QString safeFileName(const QString &name)
{
    const QString raw = lastPart(name);
    QString part;
    part.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
            part += c;
            part += raw[++i];
            continue;
        }
        // A lone surrogate has no UTF-8 form: the name on disk would not be the name written.
        const bool bad = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 || c.isSurrogate();
        part += bad ? QChar(QLatin1Char('_')) : c;
    }
    part = cutToBytes(part, kMaxStemBytes);
    // Tested after the cut, on the final text: a name ending in a separator has an empty last part
    // and becomes "_".
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        part = QStringLiteral("_");
    return part;
}

QString safeExtension(const QString &typeTag)
{
    QString out;
    for (QChar c : typeTag.mid(typeTag.startsWith(QLatin1Char('.')) ? 1 : 0))
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            out += c;
    // Too long counts as unusable rather than being shortened: ".p/ng" gives ".png", but nine
    // usable characters give ".jpg".
    if (out.isEmpty() || out.size() > 8)
        return QStringLiteral(".jpg");
    return QLatin1Char('.') + out;
}

QString MakeOutputName(const ThumbnailRow &row, const QString &folder)
{
    return freeName(plainOutputName(row, folder));
}

QString plainOutputName(const ThumbnailRow &row, const QString &folder)
{
    const QString nameText = row.subItems.value(0);
    QString path;
    if (nameText == kNoNameText) {
        path = withTrailingSeparator(folder) + safeFileName(row.caption.toString()) + kThumbSuffix + QStringLiteral(".jpg");
    } else {
        QString stem = lastPart(nameText);
        // Only the last extension goes: "photo.old.png" leaves "photo.old", and ".png" leaves
        // nothing.
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            stem.truncate(dot);
        const QString type = row.record ? row.record->typeTag.toString() : QStringLiteral(".jpg");
        // An empty stem bypasses safeFileName, which would turn it into "_"; the file name then
        // begins with the suffix.
        path = withTrailingSeparator(folder) + (stem.isEmpty() ? QString() : safeFileName(stem)) + kThumbSuffix + safeExtension(type);
    }
    return path;
}

QString hashOutputName(const std::array<quint8, 8> &hash, const QString &typeTag, const QString &folder)
{
    QString hex;
    for (quint8 b : hash)
        hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return withTrailingSeparator(folder) + QLatin1Char('_') + hex + kThumbSuffix + safeExtension(typeTag);
}

QString MakeUniqueName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "/a.b/c" becomes "/a.b/c0", while "/out/x_thmb.jpg"
    // becomes "/out/x_thmb0.jpg".
    const qsizetype split = dot > slash ? dot : path.size();
    const QString stem = path.left(split);
    const QString extension = path.mid(split);
    for (qint64 n = 0;; ++n) {
        const QString candidate = stem + QString::number(n) + extension;
        if (!pathTaken(candidate))
            return candidate;
    }
}

QString freeName(const QString &path)
{
    return pathTaken(path) ? MakeUniqueName(path) : path;
}

} // namespace glintra
