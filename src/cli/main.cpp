// glintra3-cli: list and details of thumbnail files, for scripts and batch work.

#include "cli/cli.h"

#include "core/path_bytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace glintra::cli;

namespace {

int usage()
{
    QString text = QStringLiteral("usage: ");
    for (const Subcommand &c : kSubcommands)
        text += (&c == kSubcommands ? QString() : QStringLiteral("\n       ")) + QLatin1String(c.usage);
    return usageError(text + QStringLiteral("\n       glintra3-cli --help"));
}

// Qt's own chatter (image-plugin warnings) is not the CLI's output.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg || qEnvironmentVariableIsSet("GLINTRA_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietQtMessages);
    // No window and no fonts are needed: every picture the CLI meets is decoded, never drawn
    // with text, so a core application serves, with or without a display.
    // The arguments as given, byte for byte: a path that is no UTF-8 keeps its bytes
    // (core/path_bytes), where the application's own arguments would lose them.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << glintra::pathText(argv[i]);
    QCoreApplication app(argc, argv);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    const bool helpAsked = std::any_of(args.begin(), args.end(), [](const QString &a) { return isHelpWord(a, true); });
    for (const Subcommand &c : kSubcommands) {
        if (command != QLatin1String(c.name))
            continue;
        if (helpAsked) {
            printLine(commandHelpText(c));
            return ExitOk;
        }
        return c.run(args);
    }
    if (isHelpWord(command)) {
        printLine(helpText());
        return ExitOk;
    }
    if (command == QLatin1String(kVersionWord)) {
        printLine(QStringLiteral("glintra3-cli " GLINTRA_VERSION));
        return ExitOk;
    }
    return usageError(QStringLiteral("unknown command ") + command);
}
