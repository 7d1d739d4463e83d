// Glintra3, the viewer.

#include "app/mainwindow.h"

#include "core/path_bytes.h"
#include "shell/settings_store.h"
#include "shell/shortcuts.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace {

// Language files beside the program, then in its data folder.
QStringList languageFolders()
{
    QStringList folders = glintra::languageFolders(QCoreApplication::applicationDirPath());
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(QStringLiteral("glintra3/lang"));
    return folders;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Glintra3 " GLINTRA_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Glintra3"));
    glintra::WindowOptions options;
    options.settingsFolder = glintra::SettingsStore::defaultFolder();
    options.languageFolders = languageFolders();
    // The arguments Qt left (it takes its own out of argv), byte for byte: a path that is no
    // UTF-8 keeps its bytes (core/path_bytes), where arguments() would lose them.
    for (int i = 1; i < argc; ++i)
        options.arguments << glintra::pathText(argv[i]);
    glintra::MainWindow window(options);
    window.show();
    return app.exec();
}
