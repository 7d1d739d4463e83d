// A parent for the ESE reader program that a test kills while the reader runs. It reads the
// database named on its command line through the reader, as glintra3-cli does, from a Qt
// program with a second thread running, and prints the outcome. Given a FIFO that nobody
// writes, the reader waits in its open for ever: only its parent's death can end it.

#include "formats/searchdb/windows_edb.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // The reader is started from a process with threads, as the window starts it.
    QThread other;
    other.start();
    const glintra::SearchIndexLoad load = glintra::loadWindowsEdb(QFile::decodeName(argv[1]), {});
    other.quit();
    other.wait();
    std::printf("%s\n", qPrintable(load.index ? QStringLiteral("read") : load.error));
    return load.index ? 0 : 1;
}
