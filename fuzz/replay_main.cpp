// glintra_fuzz_replay HARNESS [--unfixed LIST] PATH...: runs one harness body over every file
// of the paths (folders are walked; hidden files skipped), so that an input that once crashed
// a harness is checked again by every build. A crash ends the process under the input's name.
// LIST names kept inputs whose crash is not fixed yet, one "<harness>/<file>: note" a line;
// they are reported and skipped, so the suite stays usable until the fix lands and the line
// goes.

#include "harnesses.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>

using namespace glintra::fuzz;

namespace {

const Harness *harnessNamed(const char *name)
{
    for (const Harness &h : kHarnesses)
        if (qstrcmp(h.name, name) == 0)
            return &h;
    return nullptr;
}

QStringList inputsUnder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.exists() ? QStringList{path} : QStringList{};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

// The "<harness>/<file>" names of the list's lines.
QSet<QString> unfixedInputs(const QString &listPath)
{
    QSet<QString> names;
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names.insert(line.section(QLatin1Char(':'), 0, 0).trimmed());
    }
    return names;
}

QString keptName(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().dirName() + QLatin1Char('/') + info.fileName();
}

bool replay(const Harness &harness, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return false;
    }
    const QByteArray bytes = in.readAll();
    // Printed first, so that a crash below is seen with the input that caused it.
    std::printf("%s %s (%lld bytes)\n", harness.name, qPrintable(file), static_cast<long long>(bytes.size()));
    std::fflush(stdout);
    harness.body(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const Harness *harness = argc >= 2 ? harnessNamed(argv[1]) : nullptr;
    if (!harness) {
        std::fprintf(stderr, "usage: glintra_fuzz_replay HARNESS PATH...\n");
        return 2;
    }
    initialiseHarnesses();
    int first = 2;
    QSet<QString> unfixed;
    if (argc > 3 && qstrcmp(argv[2], "--unfixed") == 0) {
        unfixed = unfixedInputs(QString::fromLocal8Bit(argv[3]));
        first = 4;
    }
    int replayed = 0, unreadable = 0, skipped = 0;
    for (int i = first; i < argc; ++i)
        for (const QString &file : inputsUnder(QString::fromLocal8Bit(argv[i]))) {
            if (unfixed.contains(keptName(file))) {
                std::printf("skipped, listed as not fixed yet: %s\n", qPrintable(file));
                ++skipped;
                continue;
            }
            replay(*harness, file) ? ++replayed : ++unreadable;
        }
    std::printf("%s: %d inputs replayed without a crash, %d listed as not fixed yet\n", harness->name, replayed, skipped);
    return unreadable == 0 ? 0 : 1;
}
