#include "cli.h"

#include <QCoreApplication>

using namespace glintra::cli;

static int usage()
{
    return usageError(QStringLiteral("usage: glintra3-cli list FILE [--csv | --json] [--decode]\n"
                                     "       glintra3-cli details FILE [--row N]"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("list"))
        return runList(args);
    if (command == QLatin1String("details"))
        return runDetails(args);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        usage();
        return ExitOk;
    }
    return usageError(QStringLiteral("unknown command ") + command);
}
