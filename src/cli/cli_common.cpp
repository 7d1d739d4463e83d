#include "cli/cli.h"

#include "model/display_text.h"
#include "viewer/open_document.h"

namespace glintra::cli {

MessageAnswer CliHost::messageBox(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    ViewHost::messageBox(text, icon, buttons);
    printLine(text, stderr);
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void printLine(const QString &text, FILE *to)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fputc('\n', to);
}

void printEscapedLines(const QStringList &lines)
{
    for (const QString &line : lines)
        printLine(escapedText(line));
}

int usageError(const QString &message)
{
    printLine(QStringLiteral("glintra3-cli: ") + message, stderr);
    return ExitUsage;
}

bool parseArgs(const QStringList &argv, const QStringList &knownFlags, const QStringList &valueOptions, Args &out,
               QString &error)
{
    for (int i = 0; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (knownFlags.contains(a)) {
            out.flags << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= argv.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            out.options.insert(a, argv[++i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            out.positional << a;
        }
    }
    return true;
}

bool openForCli(ViewerState &state, const QString &path, QString *kindName)
{
    const ThumbFileKind kind = OpenDocument(state, path);
    if (kindName)
        *kindName = kind.name();
    if (kind != ThumbFileKind::NotRecognised)
        return true;
    // The first failure's detail, where there is one, names the cause.
    const auto &entries = state.errors.entries();
    const QString cause = entries.isEmpty() || entries.front().failure.detail.isEmpty()
        ? QString()
        : QStringLiteral(" (") + entries.front().failure.detail + QLatin1Char(')');
    printLine(QStringLiteral("glintra3-cli: not a recognised thumbnail file: ") + path + cause, stderr);
    return false;
}

void reportFailureOffsets(const ViewerState &state)
{
    for (const ErrorLog::Entry &e : state.errors.entries()) {
        const Failure &f = e.failure;
        if (f.offset < 0)
            continue;
        QString where = f.structure.isEmpty() ? QString() : QStringLiteral(", ") + f.structure;
        if (!f.file.isEmpty())
            where += QStringLiteral(" in ") + f.file;
        // Paths may hold line breaks too: each failure stays one line.
        printLine(QStringLiteral("glintra3-cli: error %1 at offset %2 (0x%3)%4: %5")
                      .arg(f.code)
                      .arg(f.offset)
                      .arg(QString::number(f.offset, 16).toUpper(), escapedText(where), escapedText(e.subject)),
                  stderr);
    }
}

QString usageOf(const char *name)
{
    for (const Subcommand &c : kSubcommands)
        if (qstrcmp(c.name, name) == 0)
            return QStringLiteral("usage: ") + QLatin1String(c.usage);
    return {};
}

} // namespace glintra::cli
