#include "cli/cli.h"

#include <QGuiApplication>

#include <cstdio>

using namespace glintra::cli;

static int usage()
{
    return usageError(QStringLiteral("usage: glintra3-cli list FILE [--csv | --json] [--decode]\n"
                                     "       glintra3-cli details FILE [--row N]"));
}

// Qt's own chatter (platform notes, image-plugin warnings) is not the CLI's output.
static void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg || qEnvironmentVariableIsSet("GLINTRA_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietQtMessages);
    // Drawing the placeholder picture of an empty cache entry needs fonts, which need a Gui
    // application; the offscreen platform gives one without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
