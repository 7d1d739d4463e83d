// UninstallGlintra3: removes the viewer, its settings, association, menu folder and shortcuts.
//
// --answer=yes|no answers the question without a user and closes the window at the end,
// printing each text the window shows: for the tests, which run it on the offscreen platform.
// --version prints the version.

#include "uninstall/uninstall_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("UninstallGlintra3 " GLINTRA_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    // The dialog's own caption: the window system adds the display name to a title that does
    // not end in it, which would read "Glintra 3 Uninstall — Glintra 3 Uninstaller".
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Glintra 3 Uninstall"));
    QString answer;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (argument.startsWith(QStringLiteral("--answer=")))
            answer = argument.mid(9).toLower();

    uninstall::UninstallWindow window(uninstall::Places::standard());
    if (!answer.isEmpty()) {
        window.onLabel = [](const QString &text) {
            std::fputs(text.toUtf8().constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
        QTimer::singleShot(0, &window, [&window, answer] {
            if (answer == QLatin1String("yes")) {
                window.yesButton()->click();
                window.okButton()->click();
            } else {
                window.noButton()->click();
            }
        });
    }
    window.show();
    return window.exec() == QDialog::Accepted ? 0 : 1;
}
