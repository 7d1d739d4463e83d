// Pictures of the real window for the user guide: opens the demo Thumbs.db and files the
// fixture generator writes in the window, does each task of the guide the way a user would
// (dialogs answered by script), and saves the window as PNG files.
//
//   guide_shots DEMO_THUMBS_DB OUTPUT_FOLDER
//   guide_shots --languages DEMO_THUMBS_DB OUTPUT_FOLDER
//                                the window at its default size on a fresh profile in each
//                                language (window-ENU.png, window-DEU.png, ...), to look for
//                                cut or untranslated texts; not part of the guide
//   guide_shots --menus          prints every "Menu > Item" of the window in English, one a
//                                line, for the check of the names the guide uses
//
// Runs on any Qt platform; `make guide` runs it offscreen. Everything it writes besides the
// pictures (settings, the association of a first start, the files found and extracted) stays
// in a private temporary folder.

#include "action_table.h"
#include "cache_writer.h"
#include "carve_writer.h"
#include "mainwindow.h"
#include "search_db_writer.h"
#include "search_tree.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <utility>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

// Answers every question as a careful user would: No to what would change a file, the
// prepared file or folder to every chooser.
struct ScriptedDialogs : DialogHost {
    QString fileToOpen, folderToChoose;
    MessageAnswer message(QWidget *, const QString &, const QString &text, MessageIcon, MessageButtons buttons) override
    {
        std::fprintf(stderr, "window says: %s\n", qPrintable(text));
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, const QList<FileFilter> &, bool) override
    {
        return fileToOpen;
    }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return folderToChoose; }
    QString folderName(QWidget *, const QString &, const QString &) override { return folderToChoose; }
    void about(QWidget *, const QString &, const QString &, const QString &) override {}
    void openAddress(const QString &) override {}
    bool openPath(const QString &) override { return true; }
    void openWith(QWidget *, const QString &, const QString &, const QString &) override {}
};

// Lets the window finish what it started (threads report through the event loop).
void settle(int ms = 300)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

class Shooter {
public:
    Shooter(QString out, QString work) : out_(std::move(out)), work_(std::move(work)) {}

    // A fresh window on fresh settings, as a first start shows it; the guide's pictures at one
    // size, so the pages keep their layout.
    std::unique_ptr<MainWindow> window(const QString &name, QStringList arguments = {},
                                   QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates), bool defaultSize = false)
    {
        WindowOptions options;
        options.settingsFolder = QDir(work_).filePath(QStringLiteral("settings-") + name);
        options.languageFolders = {QStringLiteral(GLINTRA_LANG_DIR)};
        options.locale = locale;
        options.dialogs = &dialogs;
        options.arguments = std::move(arguments);
        auto w = std::make_unique<MainWindow>(options);
        if (!defaultSize)
            w->resize(1100, 760);
        w->show();
        settle();
        return w;
    }
    bool save(QWidget &widget, const QString &name)
    {
        settle();
        const QString path = QDir(out_).filePath(name + QStringLiteral(".png"));
        const bool ok = widget.grab().save(path);
        std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
        return ok;
    }
    // A menu of the bar as it opens under its title.
    bool saveMenu(MainWindow &w, const char *objectName, const QString &name)
    {
        auto *menu = w.findChild<QMenu *>(QLatin1String(objectName));
        if (!menu)
            return false;
        menu->popup(w.mapToGlobal(QPoint(0, w.menuBar()->height())));
        const bool ok = save(*menu, name);
        menu->hide();
        return ok;
    }
    // What a page of the guide may name: each menu, and each of its items after it.
    static void listMenus(MainWindow &w)
    {
        for (QAction *title : w.menuBar()->actions()) {
            const QString menu = QString(title->text()).remove(QLatin1Char('&'));
            std::printf("%s\n", qPrintable(menu));
            if (title->menu())
                for (QAction *item : title->menu()->actions())
                    if (!item->isSeparator())
                        std::printf("%s > %s\n", qPrintable(menu), qPrintable(QString(item->text()).remove(QLatin1Char('&'))));
        }
    }
    QString work(const QString &name) const { return QDir(work_).filePath(name); }

    ScriptedDialogs dialogs;

private:
    QString out_, work_;
};

bool shootOpening(Shooter &s, const QString &demo)
{
    auto w = s.window(QStringLiteral("open"), {demo});
    w->selectRow(2);
    return s.save(*w, QStringLiteral("open")) && s.saveMenu(*w, "fileMenu", QStringLiteral("menu-file"))
        && s.saveMenu(*w, "actionsMenu", QStringLiteral("menu-actions"));
}

bool shootCaches(Shooter &s)
{
    const QString set = s.work(QStringLiteral("cache-set"));
    if (!fx::writeCacheSet(set, fx::CacheSet{}) || !fx::writeWindowsDb(QDir(set).filePath(QStringLiteral("Windows.db")), fx::searchRowsForSet()))
        return false;
    auto w = s.window(QStringLiteral("index"), {QDir(set).filePath(QStringLiteral("thumbcache_idx.db"))});
    w->selectRow(1);
    bool ok = s.save(*w, QStringLiteral("index"));
    w->openDocument(QDir(set).filePath(QStringLiteral("thumbcache_256.db")));
    w->selectRow(0);
    ok = s.save(*w, QStringLiteral("checksums")) && ok;
    s.dialogs.fileToOpen = QDir(set).filePath(QStringLiteral("Windows.db"));
    w->action(ActionId::SearchDatabase)->trigger();
    settle(1000);
    w->selectRow(0);
    return s.save(*w, QStringLiteral("search-database")) && ok;
}

bool shootLocator(Shooter &s)
{
    const QString root = s.work(QStringLiteral("evidence"));
    QDir().mkpath(root);
    const fx::SearchTree tree = fx::writeSearchTree(root);
    auto w = s.window(QStringLiteral("locator"));
    s.dialogs.folderToChoose = root;
    w->action(ActionId::SearchAll)->trigger();
    QElapsedTimer clock;
    clock.start();
    while (w->searchRunning() && clock.elapsed() < 30000)
        settle(50);
    // The real Thumbs.db of the tree, opened as a double-click would.
    auto *found = w->findChild<QTreeView *>(QStringLiteral("foundFilesList"));
    for (int row = 0; found && row < found->model()->rowCount(); ++row)
        if (found->model()->index(row, 3).data().toString().endsWith(QStringLiteral("/a/")))
            found->setCurrentIndex(found->model()->index(row, 0));
    const bool ok = s.save(*w, QStringLiteral("file-locator"));
    fx::restoreSearchTree(tree);
    return ok;
}

bool shootCarving(Shooter &s)
{
    const QString disk = s.work(QStringLiteral("hiberfil.sys"));
    QFile file(disk);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(fx::carvingFile(400000, {{512, fx::jfifImage(160, 120, 1)},
                                        {90000, fx::jfifImage(120, 90, 2)},
                                        {210000, fx::jfifImage(96, 96, 3)},
                                        {300000, fx::jfifImage(140, 100, 4)}}));
    file.close();
    auto w = s.window(QStringLiteral("carving"));
    w->carveDocument(disk);
    settle(1000);
    w->selectRow(1);
    return s.save(*w, QStringLiteral("carving"));
}

bool shootExtraction(Shooter &s, const QString &demo)
{
    auto w = s.window(QStringLiteral("extract"), {demo});
    w->action(ActionId::SelectAll)->trigger();
    w->selectRow(0);
    bool ok = s.save(*w, QStringLiteral("extract-checked"));
    s.dialogs.folderToChoose = s.work(QStringLiteral("extracted"));
    w->action(ActionId::ExtractNew)->trigger();
    settle(1000);
    ok = QFileInfo::exists(QDir(s.dialogs.folderToChoose).filePath(QStringLiteral("index.html"))) && ok;
    return ok;
}

// A first start in each language the user's locale picks, at the window's own size.
bool shootLanguages(Shooter &s, const QString &demo)
{
    const std::pair<const char *, QLocale::Language> languages[] = {
        {"ENU", QLocale::English}, {"DEU", QLocale::German}, {"ESN", QLocale::Spanish},
        {"FRA", QLocale::French},  {"RUS", QLocale::Russian}};
    bool ok = true;
    for (const auto &[code, language] : languages) {
        auto w = s.window(QStringLiteral("lang-") + QLatin1String(code), {demo}, QLocale(language), true);
        w->selectRow(2);
        ok = s.save(*w, QStringLiteral("window-") + QLatin1String(code)) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const bool menusOnly = argc == 2 && QByteArray(argv[1]) == "--menus";
    const bool languages = argc == 4 && QByteArray(argv[1]) == "--languages";
    if (argc != 3 && !menusOnly && !languages) {
        std::fprintf(stderr, "usage: guide_shots [--languages] DEMO_THUMBS_DB OUTPUT_FOLDER | --menus\n");
        return 2;
    }
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The window's first start registers the association and may write launchers: into the
    // private folder, never the user's.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        QDir().mkpath(work.filePath(QLatin1String(name)));
        qputenv(name, QFile::encodeName(work.filePath(QLatin1String(name))));
    }
    QApplication app(argc, argv);
    if (menusOnly) {
        Shooter shooter(QString(), work.path());
        Shooter::listMenus(*shooter.window(QStringLiteral("menus")));
        return 0;
    }
    const int first = languages ? 2 : 1;
    const QString demo = QFileInfo(QString::fromLocal8Bit(argv[first])).absoluteFilePath();
    const QString out = QString::fromLocal8Bit(argv[first + 1]);
    QDir().mkpath(out);
    Shooter shooter(out, work.path());
    if (languages)
        return shootLanguages(shooter, demo) ? 0 : 1;
    bool ok = shootOpening(shooter, demo);
    ok = shootCaches(shooter) && ok;
    ok = shootLocator(shooter) && ok;
    ok = shootCarving(shooter) && ok;
    ok = shootExtraction(shooter, demo) && ok;
    return ok ? 0 : 1;
}
