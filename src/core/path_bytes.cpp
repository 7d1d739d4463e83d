/*
 * Keeps paths as text without losing bytes that are not UTF-8, and lets system calls work on paths
 * of PATH_MAX bytes or more. pathText turns a byte it cannot decode into a lone low surrogate and
 * pathBytes turns it back, so the round trip gives the same bytes. The file calls go through
 * PathAt, which splits a long path into an open folder and a last name for the *at functions.
 * pathFromQt recovers names in which Qt has already replaced such bytes, by looking them up on
 * disk.
 */
#include "core/path_bytes.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace glintra {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b (0x80..0xFF) is U+DC00 + b

bool continuation(uchar b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at s[i], or 0 when none starts there. Overlong forms,
// surrogates' forms (ED A0..BF) and code points past U+10FFFF are invalid.
int validSequence(QByteArrayView s, qsizetype i)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short, such as a
    // final E2 82, is refused without a separate length check.
    const auto at = [&](qsizetype k) { return i + k < s.size() ? uchar(s[i + k]) : uchar(0); };
    const uchar b = at(0);
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(at(1)) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const uchar lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return at(1) >= lo && at(1) <= hi && continuation(at(2)) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const uchar lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return at(1) >= lo && at(1) <= hi && continuation(at(2)) && continuation(at(3)) ? 4 : 0;
    }
    return 0;
}

bool isEscape(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // A low surrogate after a high one is half of a pair: U+1F480 is D83D DC80, and that DC80 must
    // not be read as the byte 0x80.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Opens folder (bytes, any length) for use as the start of *at calls, a piece of fewer than
// PATH_MAX bytes at a time.
int openLongFolder(QByteArrayView folder)
{
    int fd = AT_FDCWD;
    qsizetype at = 0;
    while (at < folder.size()) {
        // Whole names, as many as fit in one call; a first "/" keeps the piece absolute.
        qsizetype end = at;
        for (;;) {
            const qsizetype slash = folder.indexOf('/', end + 1);
            const qsizetype next = slash < 0 ? folder.size() : slash;
            // The first name is taken whatever its length, so the outer loop always moves on;
            // openat refuses a name that is too long.
            if (end != at && next - at >= PATH_MAX - 1)
                break;
            end = next;
            if (end == folder.size())
                break;
        }
        const QByteArray piece = folder.sliced(at, end - at).toByteArray();
        const int opened = ::openat(fd, piece.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Kept because the close below may overwrite errno.
        const int error = errno;
        if (fd != AT_FDCWD)
            ::close(fd);
        if (opened < 0) {
            errno = error;
            return -1;
        }
        fd = opened;
        at = end;
        // A next piece starting with "/" would make openat ignore fd and begin at the root again.
        while (at < folder.size() && folder[at] == '/')
            ++at;
    }
    return fd;
}

} // namespace

QString pathText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = validSequence(bytes, i);
        if (n == 1) {
            text += QChar(uchar(bytes[i]));
        } else if (n > 1) {
            text += QString::fromUtf8(bytes.sliced(i, n));
        } else {
            // One byte only, so decoding resumes at the next: 41 FF 42 becomes "A", U+DCFF, "B".
            text += QChar(char16_t(kEscapeBase + uchar(bytes[i])));
            i += 1;
            continue;
        }
        i += n;
    }
    return text;
}

QByteArray pathBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += char(c);
        } else if (isEscape(text, i)) {
            bytes += char(c - kEscapeBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += text.sliced(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate outside the escape range has no UTF-8 form, so U+FFFD is written in
            // its place.
            bytes += "\xEF\xBF\xBD";
        } else {
            bytes += text.sliced(i, 1).toUtf8();
        }
    }
    return bytes;
}

PathAt::PathAt(QStringView path)
{
    const QByteArray bytes = pathBytes(path);
    if (bytes.size() < PATH_MAX) {
        dir_ = AT_FDCWD;
        name_ = bytes;
        return;
    }
    qsizetype slash = bytes.lastIndexOf('/');
    while (slash > 0 && slash == bytes.size() - 1) // a trailing separator: the folder itself
        slash = bytes.lastIndexOf('/', slash - 1);
    name_ = slash < 0 ? bytes : bytes.mid(slash + 1);
    // For a name directly under the root the "/" itself is passed, as an empty folder would give
    // AT_FDCWD, the current folder.
    dir_ = slash < 0 ? AT_FDCWD : openLongFolder(QByteArrayView(bytes).first(slash == 0 ? 1 : slash));
    // AT_FDCWD is negative but not -1, so it is neither closed by the destructor nor taken for a
    // failure.
    owned_ = dir_ >= 0;
    if (dir_ == -1)
        error_ = errno;
}

PathAt::~PathAt()
{
    if (owned_)
        ::close(dir_);
}

int openPath(QStringView path, int flags, mode_t mode)
{
    const PathAt at(path);
    if (!at.valid()) {
        errno = at.error();
        return -1;
    }
    return ::openat(at.dir(), at.name(), flags | O_CLOEXEC, mode);
}

int statPath(QStringView path, struct stat *st, bool followLink)
{
    const PathAt at(path);
    if (!at.valid()) {
        errno = at.error();
        return -1;
    }
    return ::fstatat(at.dir(), at.name(), st, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
}

bool isFolderPath(QStringView path)
{
    struct stat st {};
    return statPath(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(QStringView path)
{
    const QByteArray bytes = pathBytes(path);
    const auto make = [](QByteArrayView folder) {
        const PathAt at(pathText(folder));
        if (at.valid())
            ::mkdirat(at.dir(), at.name(), 0777);
    };
    // Starting at 1 passes over a leading "/": "/a/b" makes "/a" here and "/a/b" after the loop.
    // The results of mkdirat are ignored, as a folder may exist already; the final check decides.
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1))
        make(QByteArrayView(bytes).first(slash));
    if (!bytes.isEmpty())
        make(bytes);
    return isFolderPath(path);
}

namespace {

// The names in folder that Qt shows as name.
std::vector<QByteArray> namesShownAs(const QByteArray &folder, const QString &name)
{
    std::vector<QByteArray> found;
    const int fd = openPath(pathText(folder.isEmpty() ? QByteArray(".") : folder), O_RDONLY | O_DIRECTORY);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // On success the directory stream owns fd and closedir closes it; only on failure is it
        // closed here.
        if (fd >= 0)
            ::close(fd);
        return found;
    }
    while (const dirent *e = ::readdir(dir))
        if (QFile::decodeName(e->d_name) == name)
            found.emplace_back(e->d_name);
    ::closedir(dir);
    return found;
}

} // namespace

std::optional<QString> pathFromQt(const QString &qtPath)
{
    if (!qtPath.contains(QChar::ReplacementCharacter))
        return qtPath;
    QByteArray path;
    const QStringList names = qtPath.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        QByteArray name = QFile::encodeName(names[i]);
        if (names[i].contains(QChar::ReplacementCharacter)) {
            // path already holds the real bytes of the earlier names, so the right folder is
            // searched. If it is empty after the first name, the text began with "/".
            const std::vector<QByteArray> found = namesShownAs(path.isEmpty() && i > 0 ? QByteArray("/") : path, names[i]);
            // Several names that Qt shows alike cannot be told apart, so no path is returned.
            if (found.size() > 1)
                return std::nullopt;
            if (found.size() == 1)
                name = found.front();
        }
        path += (i > 0 ? "/" : "") + name;
    }
    return pathText(path);
}

} // namespace glintra
