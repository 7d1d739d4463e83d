// The real main window under the offscreen platform: open, browse, sort, rotate, languages
// and settings. Message boxes and file dialogs are answered through the window's dialog host.

#include "about_box.h"
#include "action_table.h"
#include "core/filetime.h"
#include "formats/image/placeholder.h"
#include "i18n/ui_texts.h"
#include "mainwindow.h"
#include "picture_widgets.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "cache_writer.h"
#include "carve_writer.h"
#include "search_db_writer.h"
#include "thumbsdb_writer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QTextDocument>
#include <QTableView>
#include <QTreeView>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <unistd.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

// Answers the window's message boxes and file dialogs from prepared values and records what was
// asked, so no modal dialog blocks a test. The window gets the address of this object: declare it
// before the window, so that it is destroyed after it.
struct ScriptedDialogs : DialogHost {
    QStringList messages;
    QList<MessageAnswer> answers; // taken in order; Ok (or No for questions) when none is left
    // Returned by each file dialog until a test changes it; it is not used up like the answers.
    // Cleared, it plays a dialog that was cancelled.
    QString fileToOpen;
    int fileDialogs = 0;
    // Whether the last file dialog was told to list hidden files.
    bool lastShowHidden = false;

    MessageAnswer message(QWidget *, const QString &, const QString &text, MessageIcon, MessageButtons buttons) override
    {
        messages << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        // An unscripted question is declined, so a test that forgets an answer cannot confirm a
        // shredding or replacing by accident.
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }
    // The arguments of the most recent file dialog; a further dialog overwrites them, so check
    // them before triggering the next command.
    QString lastFolder, lastFileName;
    QList<FileFilter> lastFilters;
    int aboutBoxes = 0;
    QStringList openedAddresses;
    QString openFileName(QWidget *, const QString &, const QString &folder, const QString &fileName, const QList<FileFilter> &filters,
                         bool showHidden) override
    {
        ++fileDialogs;
        lastFolder = folder;
        lastFileName = fileName;
        lastShowHidden = showHidden;
        lastFilters = filters;
        return fileToOpen;
    }
    void about(QWidget *, const QString &, const QString &, const QString &) override { ++aboutBoxes; }
    void openAddress(const QString &address) override { openedAddresses << address; }
    // The folder picker's answer. Tests may name a folder that does not exist yet, because the
    // extraction makes it.
    QString folderToChoose;
    QStringList openedPaths, openedWith;
    QString folderName(QWidget *, const QString &, const QString &) override { return folderToChoose; }
    // Claims success without starting a program. The path is recorded, so a test can open the file
    // the window wrote and check its content.
    bool openPath(const QString &path) override
    {
        openedPaths << path;
        return true;
    }
    void openWith(QWidget *, const QString &path, const QString &, const QString &) override { openedWith << path; }
};

// Flattens a details tree into lines, parents before their children, with two spaces for each
// level: a root reads "Errors List" and its child "  Fatal error!". Expected lines therefore need
// the right indentation. Only the first column is read.
QStringList treeLines(const QTreeWidget *tree)
{
    QStringList out;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

} // namespace

// Each test builds its own window on sample files that initTestCase writes once. Settings live in
// a folder named after the test function, so a second window in the same test finds what the first
// one saved, while other tests start fresh. The home folder and the sample files are shared by all
// tests; a test that changes them has to put them back or clear what it needs first.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the samples, the settings and the substitute home folder, and is deleted with the test
    // object.
    QTemporaryDir dir;
    // thumbs has 20 rows, withoutPicture three rows of which the second has no picture, damaged is
    // plain text, and carved holds three JPEGs between filler bytes.
    QString settingsDir, langDir, thumbs, damaged, withoutPicture, carved;
    QString programPath; // the viewer as the window believes it runs
    // Makes makeWindow force 1000 x 700. Tests of saved or first-run geometry turn it off around
    // makeWindow and must turn it on again, since the object and this flag live on through the
    // later tests.
    bool resizeNewWindows = true;

    // Builds and shows a window on the current settings folder. The default locale is fixed to US
    // English because most tests compare English texts and would otherwise depend on the machine's
    // language. The caller owns the window; letting it go and calling this again acts as a restart
    // of the program.
    std::unique_ptr<MainWindow> makeWindow(ScriptedDialogs &dialogs, QStringList args = {}, QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates),
                                       int windowsVersion = 0, QString explorerFolder = {})
    {
        WindowOptions options;
        options.windowsMajorVersion = windowsVersion;
        options.explorerFolder = explorerFolder;
        options.settingsFolder = settingsDir;
        options.languageFolders = {langDir};
        options.locale = locale;
        options.dialogs = &dialogs;
        options.arguments = args;
        options.programPath = programPath;
        auto window = std::make_unique<MainWindow>(options);
        // Overrides whatever size the window chose or restored for itself, so layout checks do not
        // depend on the screen.
        if (resizeNewWindows)
            window->resize(1000, 700);
        window->show();
        // Tests look at visibility and geometry straight after this call. It only warns, because
        // QVERIFY returns without a value and so cannot be used in a function that returns the
        // window.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return window;
    }
    // Finds a widget by its object name and type. A wrong name ends the whole run with a message
    // that tells the name, instead of a crash on a null pointer in some later line.
    template <typename T>
    T *child(MainWindow &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    // Text the thumbnail list shows at a zero-based row and column, in the current sort order. In
    // a Thumbs.db column 0 is the number, 1 the name and 2 the date.
    QString cell(MainWindow &w, int row, int column)
    {
        auto *list = child<QTableView>(w, "thumbnailList");
        return list->model()->index(row, column).data().toString();
    }
    // The caption includes the sort mark, " v" for ascending or " ^" for descending, on the column
    // the list is sorted by.
    QString header(MainWindow &w, int column)
    {
        return child<QTableView>(w, "thumbnailList")->model()->headerData(column, Qt::Horizontal).toString();
    }

private slots:
    // Qt Test runs this once before the first test. The environment has to be set here, before any
    // window exists, because a first run writes into the home folder.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The first runs register the association and the tests make launchers: all of it
        // goes into this folder, never the user's.
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        // Set as well as HOME, since a value inherited from the user's session would win over the
        // default below HOME and lead the files out of the temporary folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("home/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home/.local/share")));
        // The space is there for the launcher and association tests, which check that the path is
        // quoted. The tests need the path as text; none of them starts a program there.
        programPath = dir.filePath("My Programs/bin/Glintra3");
        langDir = dir.filePath("lang");
        QDir().mkpath(langDir);
        // Four translations are copied. English has no file here and is still offered, as
        // languageSwitch checks.
        for (const char *code : {"DEU", "ESN", "FRA", "RUS"})
            QVERIFY(QFile::copy(QStringLiteral(GLINTRA_LANG_DIR "/%1.lang").arg(code), QDir(langDir).filePath(QStringLiteral("%1.lang").arg(code))));
        // Twenty rows are more than the fifteen tiles of one strip page, so this file gives a full
        // page and a second one with five.
        fx::ThumbsDb db = fx::standardThumbsDb(0x10, 7, 20);
        // A picture of 96 x 48 among square ones: a quarter turn of row 0 shows in its size, and
        // so does a change of the selected row.
        db.entries[0].stream = fx::completeJpegStream(fx::drawPicture(96, 48, 0));
        // These two names must end up at the two ends of the list when it is sorted by name;
        // sortingAndMarks depends on it.
        db.entries[1].name = QStringLiteral("zebra.jpg");
        db.entries[2].name = QStringLiteral("Apple.jpg");
        thumbs = dir.filePath("Thumbs.db");
        QVERIFY(fx::writeThumbsDb(thumbs, db));
        fx::ThumbsDb partly = fx::standardThumbsDb(0x10, 7, 3);
        // Twelve bytes are just the stream's header, so the row is still listed while nothing is
        // left to decode.
        partly.entries[1].stream.truncate(12); // row 2 has no picture
        withoutPicture = dir.filePath("partly.db");
        QVERIFY(fx::writeThumbsDb(withoutPicture, partly));
        damaged = dir.filePath("damaged.db");
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a thumbnail file at all");
        f.close();
        carved = dir.filePath("hiberfil.sys");
        QFile c(carved);
        QVERIFY(c.open(QIODevice::WriteOnly));
        // 40000 bytes with images of 96 x 72, 120 x 90 and 64 x 64 at offsets 512, 9000 and 30000.
        // The different sizes tell which carved row a preview belongs to.
        c.write(fx::carvingFile(40000, {{512, fx::jfifImage(96, 72, 1)}, {9000, fx::jfifImage(120, 90, 2)}, {30000, fx::jfifImage(64, 64, 3)}}));
    }

    // Qt Test calls this before each test function and before each of its data rows.
    // currentTestFunction gives the name without the data tag, so the rows of one data-driven test
    // share a settings folder and a later row sees what an earlier one saved.
    void init()
    {
        settingsDir = dir.filePath(QStringLiteral("settings-%1").arg(QTest::currentTestFunction()));
    }

    // A question whose Yes shreds or replaces a file keeps it on Enter and on Escape.
    void destructiveQuestionsDefaultToNo()
    {
        // The box is set up but not shown; Qt's own record of its default and escape buttons is
        // enough for the check.
        QMessageBox box;
        setMessageButtons(box, MessageButtons::YesNoDefaultNo);
        QVERIFY(box.button(QMessageBox::Yes));
        QAbstractButton *no = box.button(QMessageBox::No);
        QVERIFY(box.defaultButton() == no);
        QVERIFY(box.escapeButton() == no);
    }

    // The saved language wins over the system's on a second start, and a second start with nothing
    // changed leaves the settings file as it was. The inner blocks destroy each window before the
    // file is read, so that whatever it saves on its way out is included.
    void firstAndSecondRun()
    {
        ScriptedDialogs dialogs;
        {
            // No language has been saved yet, so German comes from the locale.
            auto w = makeWindow(dialogs, {}, QLocale(QLocale::German, QLocale::Germany));
            QVERIFY(w->firstRun());
            QCOMPARE(w->languageCode(), QStringLiteral("DEU"));
            QCOMPARE(w->action(ActionId::Open)->text(), QStringLiteral("Ö&ffnen"));
        }
        // A separate store on the same folder reads what the window has put on disk, not what it
        // still holds in memory.
        SettingsStore store(settingsDir);
        QCOMPARE(store.readString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Language").value_or(""), QStringLiteral("DEU"));
        QCOMPARE(store.readString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Version").value_or(""), QStringLiteral("ver. 3.1"));
        QFile ini(store.hiveFile(Hive::HKCU));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();
        {
            // French is available too, so staying with German shows that the saved choice was used
            // and not a fallback.
            auto w = makeWindow(dialogs, {}, QLocale(QLocale::French, QLocale::France));
            QVERIFY(!w->firstRun());
            QCOMPARE(w->languageCode(), QStringLiteral("DEU"));
        }
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Compared byte for byte: even a reordered or rewritten value would fail here.
        QCOMPARE(ini.readAll(), before);
    }

    // On its first run the window opens the index of the Explorer folder by itself. Later runs
    // start empty and merely offer that folder and file name in the Open dialog.
    void firstRunOpensTheDefaultIndex()
    {
        const QString explorer = dir.filePath("Explorer");
        QDir().mkpath(explorer);
        // QFile::copy does not overwrite, so a copy left in the way would make it fail.
        QFile::remove(QDir(explorer).filePath("thumbcache_idx.db"));
        // The content is the Thumbs.db sample under the index's name; the test is about which path
        // gets opened, not about reading an index.
        QVERIFY(QFile::copy(thumbs, QDir(explorer).filePath("thumbcache_idx.db")));
        ScriptedDialogs dialogs;
        {
            auto w = makeWindow(dialogs, {}, QLocale(QLocale::English, QLocale::UnitedStates), 6, explorer);
            QVERIFY(w->firstRun());
            QCOMPARE(w->state().documentPath, QDir(explorer).filePath("thumbcache_idx.db"));
        }
        auto w = makeWindow(dialogs, {}, QLocale(QLocale::English, QLocale::UnitedStates), 6, explorer);
        QVERIFY(w->state().documentPath.isEmpty());
        // The dialog is cancelled; what counts is the folder and file name it was called with.
        dialogs.fileToOpen.clear();
        w->action(ActionId::Open)->trigger();
        QCOMPARE(dialogs.lastFolder, explorer + QDir::separator());
        QCOMPARE(dialogs.lastFileName, QStringLiteral("thumbcache_idx.db"));
    }

    // A file named on the command line that does not exist is reported in three places: a message,
    // an error list in place of the file details, and the reason in the status bar.
    void missingCommandLineFileIsReported()
    {
        ScriptedDialogs dialogs;
        const QString missing = dir.filePath("no-such.db");
        auto w = makeWindow(dialogs, {missing});
        QCOMPARE(dialogs.messages.value(0), QStringLiteral("Some error(s) occures, see File Details"));
        QCOMPARE(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")),
                 (QStringList{"Errors List", "  Fatal error!", "  " + missing, "  Details: No such file"}));
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Thumbnails: 0 (No such file)"));
    }

    // Follows one open through the window: list, captions, file details, preview of row 0, details
    // trees and page strip. Expected numbers come from the sample of 20 rows whose first picture
    // is 96 x 48.
    void openShowsRowsCaptionsAndDetails()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->rowCount(), 20);
        QCOMPARE(cell(*w, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(*w, 1, 1), QStringLiteral("zebra.jpg"));
        QVERIFY(!cell(*w, 1, 2).isEmpty());
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Thumbnails: 20"));
        QCOMPARE(child<QTabWidget>(*w, "documentTabs")->tabText(0), QStringLiteral("Thumbs.db"));
        QCOMPARE(child<HeaderPanel>(*w, "thumbnailPanel")->caption(), thumbs);
        const QStringList details = treeLines(child<QTreeWidget>(*w, "fileDetailsTree"));
        QVERIFY(details.contains("File Info"));
        QVERIFY(details.contains("  Thumbnails: 20"));
        // The file's own image dimension stays 96 x 96 although row 0 holds a 96 x 48 picture; the
        // size of the selected row is shown in the status bar.
        QVERIFY(details.contains("  Image dimension: 96 x 96"));
        // Row 0 is selected and shown.
        QCOMPARE(child<PictureWidget>(*w, "previewPicture")->image().size(), QSize(96, 48));
        QCOMPARE(child<QTabWidget>(*w, "previewTabs")->tabText(0), QStringLiteral("#1"));
        QCOMPARE(child<QLabel>(*w, "statusPanel1")->text(), QStringLiteral("Image dimension: 96 x 48"));
        const QStringList thumbDetails = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
        QVERIFY(thumbDetails.contains("Thumbnail Header"));
        // A raw value is shown in decimal and in hex. Here it is the length of the JPEG stream's
        // header, 12 bytes.
        QVERIFY(thumbDetails.contains("  12 (0x0000000C)"));
        QVERIFY(thumbDetails.contains("Thumbnail Info"));
        // Raw values tell in their tip which field they are and where it lies; other lines have none.
        const QTreeWidgetItem *fileHeader = child<QTreeWidget>(*w, "fileDetailsTree")->topLevelItem(0);
        // fromUtf8 is needed because the long dash is not a Latin-1 character.
        QCOMPARE(fileHeader->child(0)->toolTip(0), QString::fromUtf8("signature \u2014 offset 0x0, 8 bytes"));
        QCOMPARE(fileHeader->child(3)->toolTip(0), QString::fromUtf8("major version \u2014 offset 0x1A, 2 bytes"));
        const QTreeWidgetItem *streamHeader = child<QTreeWidget>(*w, "thumbnailDetailsTree")->topLevelItem(0);
        // Where the stream lies in the file depends on how the fixture laid it out, so the pattern
        // accepts any file offset but insists on offset 0 within stream 1.
        QVERIFY(QRegularExpression(QString::fromUtf8("^header length \u2014 offset 0x[0-9A-F]+, 4 bytes \\(offset 0x0 in stream 1\\)$"))
                    .match(streamHeader->child(0)->toolTip(0))
                    .hasMatch());
        QVERIFY(child<QTreeWidget>(*w, "thumbnailDetailsTree")->topLevelItem(1)->child(0)->toolTip(0).isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        // More than fifteen rows: the page navigation is shown with two pages.
        QVERIFY(child<QWidget>(*w, "pageNavigator")->isVisible());
        // Twenty rows at fifteen tiles a page make two pages, and the slider counts them from 1.
        QCOMPARE(child<QSlider>(*w, "pageSlider")->maximum(), 2);
        QCOMPARE(child<HeaderPanel>(*w, "stripPanel")->caption(), QStringLiteral("Page: 1"));
        // Tiles are numbered from 01, so row 0 belongs to tile 01.
        QVERIFY(child<HeaderPanel>(*w, "stripTile01")->highlighted());
    }

    // Opens a file that is no thumbnail cache through the Open command, answering the question
    // about hidden files first with No and then with Yes.
    void openCommandAndErrorSummary()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        dialogs.fileToOpen = damaged;
        w->action(ActionId::Open)->trigger();
        // The question about hidden files is a message and not a file dialog, so one dialog is
        // counted.
        QCOMPARE(dialogs.fileDialogs, 1);
        // Hidden files are not shown by default: the open first asks, and No changes nothing.
        QCOMPARE(dialogs.messages.value(0), QStringLiteral("Show hidden files and folders?"));
        QVERIFY(!dialogs.lastShowHidden);
        // Second in the list, since the question about hidden files came before the file was read.
        QCOMPARE(dialogs.messages.value(1), QStringLiteral("Some error(s) occures, see File Details"));
        const QStringList details = treeLines(child<QTreeWidget>(*w, "fileDetailsTree"));
        QCOMPARE(details, (QStringList{"Errors List", "  Fatal error!", "  " + damaged, "  Details: not a recognised thumbnail file"}));
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Thumbnails: 0 (not a recognised thumbnail file)"));
        // After a failed open the tab carries its neutral caption, not the name of the refused
        // file.
        QCOMPARE(child<QTabWidget>(*w, "documentTabs")->tabText(0), QStringLiteral("File"));
        QVERIFY(!w->action(ActionId::SelectAll)->isEnabled());

        // Yes to the question shows hidden files in our dialogs from then on.
        dialogs.messages.clear();
        dialogs.answers = {MessageAnswer::Yes};
        // The second dialog is cancelled, so that the effect of the answer is seen without another
        // open.
        dialogs.fileToOpen.clear();
        w->action(ActionId::Open)->trigger();
        // The answer takes effect for the very dialog that follows it, and the menu mark agrees.
        QVERIFY(dialogs.lastShowHidden);
        QVERIFY(w->action(ActionId::ShowHiddenFiles)->isChecked());
    }

    // Brute Force Attack: its file dialog, the carved rows with their preview and details, then
    // The checked rows into a folder the picker names (made when missing), with the report and
    // the manifest; the highlighted row into a folder, or into the temporary folder to be opened.
    void extractionCommands()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        // Row 0 is selected by the open itself, so the commands for the highlighted row are
        // available without a click.
        for (ActionId id : {ActionId::ExtractNew, ActionId::ExtractSelected, ActionId::View, ActionId::OpenWith,
                            ActionId::ViewfromImage, ActionId::ExtractfromImage})
            QVERIFY2(w->action(id)->isEnabled(), w->action(id)->objectName().toLatin1());
        const int rows = child<QTableView>(*w, "thumbnailList")->model()->rowCount();
        w->action(ActionId::SelectAll)->trigger();
        dialogs.folderToChoose = dir.filePath("extracted/new");
        w->action(ActionId::ExtractNew)->trigger();
        const QDir out(dialogs.folderToChoose);
        QVERIFY(out.exists("index.html"));
        // One picture for each checked row. The second star in the pattern leaves room for
        // whatever a name carries after "_thmb".
        QCOMPARE(out.entryList({"*_thmb*.jpg"}).size(), rows);
        QFile manifest(out.filePath("manifest.csv"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // One line for each row and one more: 21 line ends for 20 rows.
        QCOMPARE(manifest.readAll().count('\n'), rows + 1);
        QCOMPARE(dialogs.messages, (QStringList{"Run HTML File", "Do you want to open destination folder?"}));
        QVERIFY(w->action(ActionId::Open)->isEnabled());

        // Only the highlighted row, though every row is checked.
        dialogs.messages.clear();
        dialogs.folderToChoose = dir.filePath("extracted/one");
        w->action(ActionId::ExtractSelected)->trigger();
        // A single file also means that no report and no manifest is written for the highlighted
        // row.
        QCOMPARE(QDir(dialogs.folderToChoose).entryList(QDir::Files).size(), 1);
        QVERIFY(dialogs.messages.value(0).startsWith("Operation complete!\nFile:\n" + dialogs.folderToChoose));

        // Viewing twice writes two temporary files, both noted for the exit, and opens them.
        w->action(ActionId::View)->trigger();
        // Viewing the same row again must write a new file, since the first copy may still be open
        // in another program. The two paths are compared below.
        w->action(ActionId::View)->trigger();
        w->action(ActionId::OpenWith)->trigger();
        QCOMPARE(dialogs.openedPaths.size(), 2);
        QVERIFY(dialogs.openedPaths[0] != dialogs.openedPaths[1]);
        QCOMPARE(dialogs.openedWith.size(), 1);
        // Counts the files written for View. The list of temporary files also holds the one for
        // Open With and so has three entries.
        QCOMPARE(w->openedForViewing(), 2);
        const QStringList temporary = w->state().temporaryFiles;
        QCOMPARE(temporary.size(), 3);
        w->action(ActionId::ViewfromImage)->trigger();
        // The file name ends in the preview's width and height, 96x48.jpg for row 0, and the
        // written picture must really have that size.
        const QSize shown = w->state().preview.size();
        QVERIFY(dialogs.openedPaths.value(2).endsWith(QStringLiteral("%1x%2.jpg").arg(shown.width()).arg(shown.height())));
        QCOMPARE(QImage(dialogs.openedPaths.value(2)).size(), shown);
        // A script goes to the Open With dialog, never to its default program.
        w->openOnDesktop(dir.filePath("x.JS"));
        // The script joins the Open With list and the opened paths stay at three. Its extension is
        // in capitals, so the check on it has to ignore case.
        QCOMPARE(dialogs.openedWith.size(), 2);
        QCOMPARE(dialogs.openedPaths.size(), 3);
        // These files lie in the user's own temporary folder, whose name ends in the user id, and
        // not in the test's folder, so the test removes them itself.
        for (const QString &path : w->state().temporaryFiles) {
            QVERIFY(QFileInfo(path).absolutePath().endsWith(QStringLiteral("glintra3-%1").arg(::getuid())));
            QFile::remove(path);
        }
    }

    // A Thumbs.db of a network share (no Catalog): the highlighted row is written as its stream's
    // picture, byte for byte, to extract, view and open with.
    void extractionCommandsOnShareRows()
    {
        // The picture is encoded once and kept, so that the written files can be compared with
        // exactly these bytes. A picture that was decoded and saved again would differ.
        const QByteArray png = fx::encodeImage(fx::drawPicture(64, 48, 3), "PNG");
        fx::ThumbsDb db;
        // Without a Catalog the rows have to come from the stream names alone.
        db.writeCatalog = false;
        db.extraStreams = {{fx::shareStreamName(256, 0x65ad275398e897c8), fx::shareStream(0x65ad275398e897c8, png)}};
        const QString share = dir.filePath("share/Thumbs.db");
        QDir().mkpath(dir.filePath("share"));
        QVERIFY(fx::writeThumbsDb(share, db));
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {share});
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->rowCount(), 1);
        dialogs.folderToChoose = dir.filePath("share/one");
        w->action(ActionId::ExtractSelected)->trigger();
        // The name is built from the stream's name, and the extension follows the format of the
        // stored picture, png here and not jpg.
        const QString written = QDir(dialogs.folderToChoose).filePath("256_65ad275398e897c8_thmb.png");
        QVERIFY2(dialogs.messages.value(0).startsWith("Operation complete!\nFile:\n" + written), qPrintable(dialogs.messages.value(0)));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
        w->action(ActionId::View)->trigger();
        w->action(ActionId::OpenWith)->trigger();
        QCOMPARE(dialogs.openedPaths.size(), 1);
        QCOMPARE(dialogs.openedWith.size(), 1);
        // Both temporary files, from View and from Open With, must hold the stored bytes without
        // the stream's header.
        for (const QString &path : w->state().temporaryFiles) {
            QFile viewed(path);
            QVERIFY(viewed.open(QIODevice::ReadOnly));
            QCOMPARE(viewed.readAll(), png);
            viewed.remove();
        }
        // Deleting the files does not shorten the window's list; it still names the two it wrote.
        QCOMPARE(w->state().temporaryFiles.size(), 2);
    }

    // "Sorry!" for a file without images and the error report for one that cannot be read.
    void bruteForceCommand()
    {
        // Runs the carving four ways in one window: images found, none found, an unreadable file
        // and a cancelled dialog. Each step also shows that the state of the one before was
        // replaced, or kept after the cancel.
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        dialogs.fileToOpen = carved;
        // The bar is shown while the scan runs, and reaches 100.
        auto *bar = child<QProgressBar>(*w, "progressBar");
        // Values count only while the bar is visible. A bar that reached 100 after it had been
        // hidden would not pass.
        QList<int> shownValues;
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (bar->isVisible())
                shownValues << value;
        });
        w->action(ActionId::BruteForce)->trigger();
        QVERIFY(shownValues.contains(100));
        QCOMPARE(dialogs.fileDialogs, 1);
        // A carving asks about hidden files just as Open does; nothing else may be asked when
        // images are found.
        QCOMPARE(dialogs.messages, QStringList{"Show hidden files and folders?"});
        QCOMPARE(dialogs.lastFilters.size(), 3);
        QCOMPARE(dialogs.lastFilters[1].text, QStringLiteral("Swap and Hibernation files "));
        QCOMPARE(dialogs.lastFilters[1].patterns, (QStringList{"pagefile.sys", "win386.swp", "hiber*.sys"}));
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->rowCount(), 3);
        // A carved image has neither name nor date, so both cells show dashes.
        QCOMPARE((QStringList{cell(*w, 2, 0), cell(*w, 2, 1), cell(*w, 2, 2)}), (QStringList{"3", "---", "---"}));
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Files: 3"));
        QCOMPARE(child<QTabWidget>(*w, "documentTabs")->tabText(0), QStringLiteral("hiberfil.sys"));
        // These three lines are roots of the tree and so carry no indentation, unlike the error
        // list further down.
        QCOMPARE(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")),
                 (QStringList{"File Name: hiberfil.sys", "Directory Name: " + QDir::toNativeSeparators(dir.path() + "/"), "Size: 40000"}));
        QVERIFY(!bar->isVisible());
        QVERIFY(!child<QWidget>(*w, "pageNavigator")->isVisible());
        // The first row is shown; selecting another previews its range.
        auto *preview = child<PictureWidget>(*w, "previewPicture");
        QCOMPARE(preview->image().size(), QSize(96, 72));
        QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("Image Info"));
        auto *list = child<QTableView>(*w, "thumbnailList");
        list->setCurrentIndex(list->model()->index(2, 0));
        // Row 2 is the 64 x 64 image at offset 30000, which no other row matches in size.
        QCOMPARE(preview->image().size(), QSize(64, 64));
        QCOMPARE(child<QTabWidget>(*w, "previewTabs")->tabText(0), QStringLiteral("#3"));

        dialogs.messages.clear();
        dialogs.fileToOpen = damaged;
        w->action(ActionId::BruteForce)->trigger();
        // The question about hidden files comes first again, because No is not remembered as a
        // choice, and so the result is the second message.
        QCOMPARE(dialogs.messages.value(1), QStringLiteral("Sorry!"));
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Files: 0"));
        // The rows of the first carving are gone, and their picture must go with them.
        QVERIFY(preview->image().isNull());

        dialogs.messages.clear();
        const QString gone = dir.filePath("gone.sys");
        dialogs.fileToOpen = gone;
        w->action(ActionId::BruteForce)->trigger();
        QCOMPARE(dialogs.messages.value(1), QStringLiteral("Some error(s) occures, see File Details"));
        QCOMPARE(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")),
                 (QStringList{"Errors List", "  Fatal error!", "  " + gone + " : No such file or directory"}));

        // A cancelled dialog changes nothing.
        dialogs.fileToOpen = carved;
        // Brings the three rows back first, so that the cancelled run has something it could
        // wrongly clear.
        w->action(ActionId::BruteForce)->trigger();
        dialogs.fileToOpen.clear();
        w->action(ActionId::BruteForce)->trigger();
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(child<QLabel>(*w, "statusPanel0")->text(), QStringLiteral("0 sec. Files: 3"));
    }

    // Every run ends with the commands it switched off back on: File Locator and the others
    // stayed off after an extraction once.
    void everyRunGivesItsCommandsBack_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("extraction of the checked rows") << "extract";
        QTest::newRow("carving") << "carve";
        QTest::newRow("carving that finds nothing") << "nothing";
        QTest::newRow("carving that cannot read its file") << "gone";
    }
    // Takes each way a run can end, including those with no result, and checks afterwards that the
    // commands are as the rows call for.
    void everyRunGivesItsCommandsBack()
    {
        QFETCH(QString, run);
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        QString document = thumbs;
        if (run == "extract") {
            w->action(ActionId::SelectAll)->trigger();
            dialogs.folderToChoose = dir.filePath("extracted/commands");
            w->action(ActionId::ExtractNew)->trigger();
            QVERIFY(QFileInfo::exists(dir.filePath("extracted/commands/index.html")));
        } else {
            // "nothing" uses the damaged sample, which can be read but holds no image; "gone"
            // names a file that does not exist.
            document = run == "carve" ? carved : run == "nothing" ? damaged : dir.filePath("gone.sys");
            dialogs.fileToOpen = document;
            w->action(ActionId::BruteForce)->trigger();
        }
        for (ActionId id : {ActionId::Open, ActionId::SearchAll, ActionId::BruteForce, ActionId::SearchDatabase})
            QVERIFY2(w->action(id)->isEnabled(), w->action(id)->objectName().toLatin1());
        // Extraction depends on rows: they are left after the extraction and the successful
        // carving, and there are none after the other two, where the extraction commands must stay
        // off.
        const bool rows = !w->state().list.isEmpty();
        QCOMPARE(w->action(ActionId::ExtractNew)->isEnabled(), rows);
        QCOMPARE(w->action(ActionId::ExtractSelected)->isEnabled(), rows);
    }

    // The carving's dialog counts the images and tells the time left; Cancel keeps the rows
    // found so far as carved rows, each with its byte range in decimal and hex.
    void carvingCanBeCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastRange");
        // The first block is 512 KiB: a cancel there keeps the three images inside it, the last
        // ending where the scan stopped.
        QTest::newRow("run to the end") << false << 5 << "2500000 (0x2625A0)|3000000 (0x2DC6C0)|500000 (0x7A120)";
        // 524288 - 300000 = 224288. The images at 1000, 100000 and 300000 start inside the first
        // block of 524288 bytes and the one at 1500000 does not. In the full run the last image
        // reaches from 2500000 to the end of the file at 3000000, which is 500000 bytes.
        QTest::newRow("cancelled") << true << 3 << "300000 (0x493E0)|524288 (0x80000)|224288 (0x36C20)";
    }
    // The carving blocks in trigger() while its progress dialog runs, so a timer has to read and
    // press the dialog from inside that call.
    void carvingCanBeCancelled()
    {
        QFETCH(bool, cancel);
        QFETCH(int, rows);
        QFETCH(QString, lastRange);
        const QString disk = dir.filePath("pagefile.sys");
        QFile f(disk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first three images lie in the first 512 KiB and the other two well behind it, which
        // keeps the row count of a cancelled run certain.
        f.write(fx::carvingFile(3000000, {{1000, fx::jfifImage(32, 32, 1)}, {100000, fx::jfifImage(40, 30, 2)},
                                          {300000, fx::jfifImage(48, 32, 3)}, {1500000, fx::jfifImage(32, 48, 4)},
                                          {2500000, fx::jfifImage(64, 32, 5)}}));
        f.close();
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        QString label, cancelText;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *progress = w->findChild<QProgressDialog *>("CarveProgressDialog");
            // Acts once: after the label has been read, later ticks return here, so the button is
            // not pressed again.
            if (!progress || !progress->isVisible() || !label.isEmpty())
                return;
            label = progress->labelText();
            // Taken by type, as the dialog's button has no name to look up; its caption is checked
            // below.
            auto *button = progress->findChild<QPushButton *>();
            if (button)
                cancelText = button->text();
            if (cancel && button)
                button->click();
        });
        // An interval of 0 fires whenever the event loop is idle, so the dialog is caught as soon
        // as it is visible, even in a short scan.
        watcher.start(0);
        dialogs.fileToOpen = disk;
        w->action(ActionId::BruteForce)->trigger();
        watcher.stop();
        // The time left is either minutes and seconds or a question mark while there is no
        // estimate yet.
        QVERIFY2(QRegularExpression("^Images found: \\d+\nTime left: (\\d+:\\d\\d|\\?)$").match(label).hasMatch(), qPrintable(label));
        QCOMPARE(cancelText, QStringLiteral("Cancel"));
        // The dialog must be gone and not just hidden, or the next run could find the old one
        // under the same name.
        QVERIFY(!w->findChild<QProgressDialog *>("CarveProgressDialog"));
        QCOMPARE(w->state().list.rowCount(), rows);
        // A cancelled run that did find images must not be reported as one without any.
        QVERIFY(!dialogs.messages.contains("Sorry!"));
        QVERIFY(w->action(ActionId::ExtractNew)->isEnabled());
        auto *list = child<QTableView>(*w, "thumbnailList");
        // The last row is the one whose end depends on where the scan stopped.
        list->setCurrentIndex(list->model()->index(rows - 1, 0));
        // The parts are start, end and size, in the order in which the details show them.
        const QStringList range = lastRange.split('|');
        const QStringList lines = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
        for (const QString &line : {"  Start Offset: " + range[0], "  End Offset: " + range[1], "  Size: " + range[2]})
            QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
        QVERIFY(!child<PictureWidget>(*w, "previewPicture")->image().isNull());
    }

    // The hint below a carved row's details is read whole at the window's default size, in
    // every language: wrapped to the tree's width, not cut or left to scroll to.
    void carvedRowHintFits_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"ENU", "DEU", "ESN", "FRA", "RUS"})
            QTest::newRow(code) << code;
    }
    // Searches the details tree for the hint and measures it as drawn, instead of trusting the
    // wrapping to be right.
    void carvedRowHintFits()
    {
        QFETCH(QString, code);
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        w->onLanguageChosen(code);
        w->carveDocument(carved);
        auto *tree = child<QTreeWidget>(*w, "thumbnailDetailsTree");
        const QString hint = w->state().ui(TxtWhiteImageHint);
        QTreeWidgetItem *shown = nullptr;
        // The wrapped text has line breaks in it. Joining its lines with spaces gives the original
        // sentence back, so the item is found wherever the text was broken.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0).split('\n').join(' ') == hint)
                shown = *it;
        QVERIFY2(shown, qPrintable(treeLines(tree).join('\n')));
        // Brings the item into view first, because visualItemRect gives an empty rectangle for an
        // item that is not laid out on screen.
        tree->scrollToItem(shown);
        const QRect rect = tree->visualItemRect(shown);
        const QStringList lines = shown->text(0).split('\n');
        // The item must be as tall as all its lines, otherwise the last ones would be clipped.
        QVERIFY(rect.height() >= lines.size() * tree->fontMetrics().height());
        // The indentation counts too: the left edge of the item plus the width of the line has to
        // stay within the viewport.
        for (const QString &line : lines)
            QVERIFY2(rect.left() + tree->fontMetrics().horizontalAdvance(line) <= tree->viewport()->width(), qPrintable(line));
        // The data rows share one settings folder, so the language is put back before the next row
        // starts a window.
        w->onLanguageChosen("ENU");
    }

    // An index row whose cache entries keep no image data shows the card, which is no picture
    // of its own: the card's size is not reported as the row's.
    void indexRowWithoutImageDataSaysSo()
    {
        const QString folder = dir.filePath("no-image-data");
        const QString set = QStringLiteral("thumbcache/win7_set_no_image_data/");
        // Writes the whole set with the common prefix removed, so that the index and its cache
        // files lie next to each other as they would in the Explorer folder.
        for (const fx::NamedFixture &fixture : fx::allFixtures()) {
            if (!fixture.fileName.startsWith(set))
                continue;
            const QString path = QDir(folder).filePath(fixture.fileName.mid(set.size()));
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(fixture.write(path));
        }
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {QDir(folder).filePath("thumbcache_idx.db")});
        auto *list = child<QTableView>(*w, "thumbnailList");
        // Row 1 is the one without image data; row 0, checked at the end, has some.
        list->setCurrentIndex(list->model()->index(1, 0));
        const QStringList lines = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
        QCOMPARE(child<PictureWidget>(*w, "previewPicture")->image().size(), noImageDataPicture().size());
        // The card has a size of its own, and showing it as the image dimension would pass it off
        // as evidence about the row.
        QVERIFY2(lines.filter("Image dimension").isEmpty(), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("  Image Data is absent"), qPrintable(lines.join('\n')));
        QCOMPARE(child<QLabel>(*w, "statusPanel1")->text(), QStringLiteral("Image Data is absent"));
        // There is nothing to write to a file, so viewing must be off although the preview shows
        // something.
        QVERIFY(!w->action(ActionId::View)->isEnabled());
        // A row with image data still reports its own size.
        list->setCurrentIndex(list->model()->index(0, 0));
        QVERIFY(child<QLabel>(*w, "statusPanel1")->text().startsWith("Image dimension: "));
    }

    // Clicks the column headers and checks order and marks: the first click on a column sorts
    // upwards, a second one on the same column reverses it, and a click on another column takes
    // the mark along.
    void sortingAndMarks()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        w->onThumbnailColumnClicked(1);
        QCOMPARE(header(*w, 1), QStringLiteral("Original Name v"));
        QCOMPARE(cell(*w, 0, 1), QStringLiteral("Apple.jpg"));
        QCOMPARE(cell(*w, 19, 1), QStringLiteral("zebra.jpg"));
        w->onThumbnailColumnClicked(1);
        QCOMPARE(header(*w, 1), QStringLiteral("Original Name ^"));
        QCOMPARE(cell(*w, 0, 1), QStringLiteral("zebra.jpg"));
        w->onThumbnailColumnClicked(0);
        QCOMPARE(header(*w, 1), QStringLiteral("Original Name"));
        QCOMPARE(header(*w, 0), QStringLiteral("Number v"));
        QCOMPARE(cell(*w, 1, 0), QStringLiteral("2"));
        // Numbers sort by value. As text, "10" would follow straight after "1" and "2" would only
        // come at index 11.
        QCOMPARE(cell(*w, 9, 0), QStringLiteral("10"));
        w->onThumbnailColumnClicked(2);
        QCOMPARE(header(*w, 2), QStringLiteral("Modified v"));
        // FILETIME 0 sorts first, the 2040 entry last.
        QCOMPARE(cell(*w, 0, 2), QString());
        // A date that is absent counts as the earliest, so the far future entry is at the other
        // end.
        QVERIFY(cell(*w, 19, 2).contains("2040"));
        // Row tips show name and date on two lines.
        const QString tip = child<QTableView>(*w, "thumbnailList")->model()->index(5, 0).data(Qt::ToolTipRole).toString();
        QVERIFY(tip.contains("\n\r"));
    }

    // Rotation belongs to the row's record and not to the preview. Turning row 0, moving to row 1
    // and coming back must show row 0 still turned and row 1 untouched.
    void rotationIsKeptPerRow()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        auto *preview = child<PictureWidget>(*w, "previewPicture");
        auto *list = child<QTableView>(*w, "thumbnailList");
        QCOMPARE(preview->image().size(), QSize(96, 48));
        w->action(ActionId::LeftRotate)->trigger();
        QCOMPARE(preview->image().size(), QSize(48, 96));
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(preview->image().size(), QSize(96, 96));
        QCOMPARE(w->state().list.row(1).record->rotation, 0);
        list->setCurrentIndex(list->model()->index(0, 0));
        QCOMPARE(preview->image().size(), QSize(48, 96));
        // One turn to the left counts as 1, and the turn to the right below brings it back to 0
        // and the picture back to 96 x 48.
        QCOMPARE(w->state().list.row(0).record->rotation, 1);
        w->action(ActionId::RightRotate)->trigger();
        QCOMPARE(preview->image().size(), QSize(96, 48));
        QCOMPARE(w->state().list.row(0).record->rotation, 0);
    }

    // Checks which commands are on before and after a document is open, then the two fit modes and
    // the check mark commands.
    void commandEnabling()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        using enum ActionId;
        for (ActionId id : {SelectAll, LeftRotate, BestFit, ExtractNew})
            QVERIFY2(!w->action(id)->isEnabled(), qPrintable(w->action(id)->objectName()));
        QVERIFY(w->action(SearchAll)->isEnabled());
        w->openDocument(thumbs);
        for (ActionId id : {SelectAll, UnselectAll, Invert, LeftRotate, RightRotate, BestFit})
            QVERIFY2(w->action(id)->isEnabled(), qPrintable(w->action(id)->objectName()));
        // The extraction commands come on with the rows; later stages' commands stay off, and the
        // found-file commands are hidden without a search.
        for (ActionId id : {ExtractNew, View})
            QVERIFY2(w->action(id)->isEnabled(), qPrintable(w->action(id)->objectName()));
        for (ActionId id : {OrigView})
            QVERIFY2(!w->action(id)->isEnabled(), qPrintable(w->action(id)->objectName()));
        // The commands for found files are hidden and not merely disabled as long as no search has
        // filled that list.
        QVERIFY(!w->action(ShowThumb)->isVisible());
        // A 96 x 48 picture fits the preview: Actual Size may be chosen.
        QVERIFY(w->action(ActualSize)->isEnabled());
        // The menu command and the radio button must move together, whichever of them was used.
        w->action(ActualSize)->trigger();
        QVERIFY(!child<PictureWidget>(*w, "previewPicture")->stretch());
        QVERIFY(child<QRadioButton>(*w, "actualSizeRadio")->isChecked());
        w->action(BestFit)->trigger();
        QVERIFY(child<PictureWidget>(*w, "previewPicture")->stretch());

        // Check commands: invert rows 1 and 3 checked leaves the others checked.
        auto *model = child<QTableView>(*w, "thumbnailList")->model();
        // Sets the check state through the model, as a click on the box would do.
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        w->action(Invert)->trigger();
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Row 1 had no mark and gets one, while row 0 loses its own. Together they show that the
        // command flips marks instead of setting or clearing them all.
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        w->action(UnselectAll)->trigger();
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        w->action(SelectAll)->trigger();
        // The last of the 20 rows, to see that the command reaches the end of the list and not
        // just the visible part.
        QCOMPARE(model->index(19, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    // Switches to German and back in a running window: menu texts, the mark in the language menu
    // and the saved setting have to follow at once.
    void languageSwitch()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        QMenu *lang = w->menuBar()->findChild<QMenu *>("languageMenu");
        QVERIFY(lang);
        QStringList codes;
        for (QAction *a : lang->actions())
            codes << a->data().toString();
        // The languages with a file come first, in order of their codes; English is built in and
        // stands last.
        QCOMPARE(codes, (QStringList{"DEU", "ESN", "FRA", "RUS", "ENU"}));
        QVERIFY(lang->actions().last()->isChecked());
        w->onLanguageChosen("DEU");
        QCOMPARE(w->action(ActionId::Open)->text(), QStringLiteral("Ö&ffnen"));
        QCOMPARE(lang->title(), QStringLiteral("&Sprache"));
        QVERIFY(lang->actions().first()->isChecked());
        QVERIFY(!lang->actions().last()->isChecked());
        // Read while the window is still open, so the choice must be saved when it is made and not
        // at close.
        SettingsStore store(settingsDir);
        QCOMPARE(store.readString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Language").value_or(""), QStringLiteral("DEU"));
        w->onLanguageChosen("ENU");
        QCOMPARE(w->action(ActionId::Open)->text(), QStringLiteral("&Open"));
        // The list's headers are checked on the way back as well, since they come from the model
        // and not from an action.
        QCOMPARE(header(*w, 0), QStringLiteral("Number"));
    }

    // A language switch writes every date on screen again in the new locale, the dates in the
    // details trees too, and no date ends in the empty brackets of a zone left out.
    void datesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Spanish") << "ESN" << QLocale(QLocale::Spanish, QLocale::Spain);
        QTest::newRow("German") << "DEU" << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Russian") << "RUS" << QLocale(QLocale::Russian, QLocale::Russia);
    }
    // Compares the shown dates with fileTimeText for the new locale, then looks through the dates
    // and details on screen for brackets with nothing in them.
    void datesFollowTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QLocale, locale);
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        auto *list = child<QTableView>(*w, "thumbnailList");
        // Row 1 is selected because it has a date; a row with FILETIME 0 shows an empty cell and
        // could prove nothing.
        list->setCurrentIndex(list->model()->index(1, 0));
        const quint64 filetime = w->state().list.row(1).record->timeKey.toString().toULongLong();
        QVERIFY(filetime != 0);
        const QString before = fileTimeText(filetime);
        QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("  Modified: " + before));
        w->onLanguageChosen(code);
        const QString date = fileTimeText(filetime, locale);
        // Guards the test itself: if both locales wrote the date alike, the comparisons below
        // would pass without any switch.
        QVERIFY(date != before);
        QCOMPARE(cell(*w, 1, 2), date);
        const QStringList lines = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
        QVERIFY2(lines.contains("  " + w->state().ui(TxtModified) + ": " + date), qPrintable(lines.join('\n')));
        // Collects both trees and the date cell of every row, so one loop can check them all.
        QStringList shown = lines + treeLines(child<QTreeWidget>(*w, "fileDetailsTree"));
        for (int row = 0; row < list->model()->rowCount(); ++row)
            shown << cell(*w, row, 2);
        for (const QString &text : shown)
            QVERIFY2(!QRegularExpression("\\(\\s*\\)|\\[\\s*\\]").match(text).hasMatch(), qPrintable(text));
        // The next data row uses the same settings folder and expects its window to start in
        // English.
        w->onLanguageChosen("ENU");
    }

    // Alt and a letter reach every menu and item, in every language: each has an accelerator
    // and no two in one menu share it. Texts also shown outside menus show no '&' there.
    void everyMenuHasItsOwnAcceleratorsInEveryLanguage()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        // QVERIFY2 inside a lambda leaves only the lambda. A failure is recorded and the remaining
        // menus are still checked, so one run can report several clashes.
        const auto check = [](const QString &menuName, const QList<QAction *> &items) {
            // Starts empty for each menu, as the same letter may be used again in another one.
            QSet<QString> taken;
            for (const QAction *item : items) {
                // Separators have no text, and the action for stopping a search is left out of the
                // comparison.
                if (item->isSeparator() || item->objectName() == QLatin1String("ActionStopSearch"))
                    continue;
                // mnemonic turns "&Open" into Alt+O and gives an empty sequence for a text without
                // an accelerator.
                const QString key = QKeySequence::mnemonic(item->text()).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(menuName + ": " + item->text()));
                QVERIFY2(!taken.contains(key), qPrintable(menuName + ": " + key + " twice, " + item->text()));
                taken << key;
            }
        };
        for (const char *code : {"DEU", "ESN", "FRA", "RUS", "ENU"}) {
            w->onLanguageChosen(code);
            check(QStringLiteral("%1 menu bar").arg(code), w->menuBar()->actions());
            // The titles in the menu bar are checked as a menu of their own first, then the items
            // below each title.
            for (QAction *title : w->menuBar()->actions())
                check(QStringLiteral("%1 %2").arg(code, title->text()), title->menu()->actions());
            for (const char *popup : {"thumbnailListMenu", "stripPictureMenu"})
                check(QStringLiteral("%1 %2").arg(code, popup), w->findChild<QMenu *>(popup)->actions());
            // List headers, tabs and tool tips show an '&' as it stands, so texts shared with
            // menus must lose it there.
            QVERIFY(!header(*w, 0).contains('&'));
            QVERIFY(!child<QTabWidget>(*w, "documentTabs")->tabText(0).contains('&'));
            QVERIFY(!w->action(ActionId::Open)->toolTip().contains('&'));
        }
    }

    // Each row of the action table makes one action that scripts can find by its name; the
    // commands of later stages stay off whatever the state allows; a language switch reaches
    // every caption and hint.
    void actionTable()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        // Two actions with the same name could not be told apart by findChild, so duplicates are
        // caught here.
        QSet<QString> names;
        for (const ActionRow &command : kActionTable) {
            QAction *a = w->action(command.id);
            const QString name = a->objectName();
            // "Action" alone has six letters, so the name must have something after it.
            QVERIFY2(name.startsWith("Action") && name.size() > 6, qPrintable(name));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
            QCOMPARE(w->findChild<QAction *>(name), a);
            if (command.availability == Availability::NotYet)
                QVERIFY2(!a->isEnabled(), qPrintable(name));
        }

        // Sets the flags by hand instead of bringing about each state. With everything allowed,
        // what remains off after the refresh is off because of the table's availability column.
        CommandFlags &c = w->state().commands;
        c.view = c.extractSelected = c.extractNew = c.selectionCommands = c.origView = true;
        c.rotate = c.bestFit = c.actualSize = c.moreDetails = true;
        c.foundPopup = c.foundFileActionsVisible = true; // the found-file commands show with found rows
        w->refreshCommandState();
        for (const ActionRow &command : kActionTable)
            QVERIFY2(w->action(command.id)->isEnabled() == (command.availability == Availability::Now), command.name);

        w->onLanguageChosen("DEU");
        // Loads the same language file a second time on its own, which gives the expected texts
        // without asking the window for them.
        UiTexts german;
        QVERIFY(german.loadLanguage("DEU", langDir));
        for (const ActionRow &command : kActionTable) {
            const QAction *a = w->action(command.id);
            // A row may have no caption, and its action then has an empty text. The hint is
            // compared with the plain text, the caption with the menu form.
            QCOMPARE(a->text(), command.caption == kNoText ? QString() : german.menuText(command.caption));
            QCOMPARE(a->toolTip(), german.text(command.hint));
        }
    }

    // The selection moves the page and the page moves the selection. The row checks after each
    // step make sure that the one does not set off the other and jump elsewhere.
    void pageStripFollowsTheSelection()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        auto *list = child<QTableView>(*w, "thumbnailList");
        // Page 2 starts at row 15, so row 16 is its second tile.
        list->setCurrentIndex(list->model()->index(16, 0));
        QCOMPARE(child<QSlider>(*w, "pageSlider")->value(), 2);
        QCOMPARE(list->currentIndex().row(), 16);
        QVERIFY(child<HeaderPanel>(*w, "stripTile02")->highlighted());
        // The last page has rows 15 to 19, which fill five tiles; the sixth and later ones are
        // hidden.
        QVERIFY(child<HeaderPanel>(*w, "stripTile05")->isVisible());
        QVERIFY(!child<HeaderPanel>(*w, "stripTile06")->isVisible());
        // The last row of page 1. Turning back to that page must not move the selection to the
        // page's first row.
        list->setCurrentIndex(list->model()->index(14, 0));
        QCOMPARE(child<QSlider>(*w, "pageSlider")->value(), 1);
        QCOMPARE(list->currentIndex().row(), 14);
        QVERIFY(child<HeaderPanel>(*w, "stripTile15")->highlighted());
        // Moving the slider by hand selects the first row of the page: (2 - 1) * 15 = 15.
        child<QSlider>(*w, "pageSlider")->setValue(2);
        QCOMPARE(list->currentIndex().row(), 15);
        QCOMPARE(child<HeaderPanel>(*w, "stripPanel")->caption(), QStringLiteral("Page: 2"));
    }

    // Started with no file on a fresh profile or on a saved layout, the strip gets its geometry
    // on the first open: tiles of a fifth of the strip with their names, and the page slider.
    void pageStripGeometryOnTheFirstOpen_data()
    {
        QTest::addColumn<bool>("savedLayout");
        QTest::addColumn<bool>("resized");
        QTest::newRow("fresh profile") << false << false;
        QTest::newRow("fresh profile, resized") << false << true;
        QTest::newRow("saved layout") << true << false;
    }
    // The window starts without a document, so the strip is first shown by openDocument; its tiles
    // have to be placed then, whether or not a resize came before.
    void pageStripGeometryOnTheFirstOpen()
    {
        QFETCH(bool, savedLayout);
        QFETCH(bool, resized);
        ScriptedDialogs dialogs;
        // Off for the rows that must see the size the window takes by itself.
        resizeNewWindows = resized;
        if (savedLayout)
            makeWindow(dialogs)->close();
        // The flag is put back straight after this call, before any check can end the test early.
        auto w = makeWindow(dialogs);
        resizeNewWindows = true;
        w->openDocument(thumbs);
        auto *strip = child<QWidget>(*w, "stripGrid");
        // Showing the strip goes through layout events, so the check is repeated until the strip
        // has its real width.
        QTRY_VERIFY(strip->isVisible() && strip->width() > 300);
        // Builds the names from stripTile01 to stripTile15, with two digits filled up by a zero.
        for (int k = 1; k <= 15; ++k) {
            auto *tile = child<HeaderPanel>(*w, QStringLiteral("stripTile%1").arg(k, 2, 10, QLatin1Char('0')).toLatin1().constData());
            QVERIFY(tile->isVisible());
            // Five columns and three rows share the strip, and 8 pixels are allowed for gaps. In a
            // strip 500 wide a tile must have at least 92.
            QVERIFY2(tile->width() >= strip->width() / 5 - 8, qPrintable(QStringLiteral("%1: %2 of %3").arg(k).arg(tile->width()).arg(strip->width())));
            QVERIFY(tile->height() >= strip->height() / 3 - 8);
            // The last column and row start one pixel after the others' end, as the grid's
            // rule places them, and may pass the edge by that pixel.
            QVERIFY2(strip->rect().adjusted(0, 0, 1, 1).contains(tile->geometry()), qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6x%7").arg(k).arg(tile->x()).arg(tile->y()).arg(tile->width()).arg(tile->height()).arg(strip->width()).arg(strip->height())));
            QVERIFY(!tile->caption().isEmpty());
        }
        QVERIFY(child<QSlider>(*w, "pageSlider")->isVisible());
        // A slider that is visible but has no usable width could not be dragged.
        QVERIFY(child<QSlider>(*w, "pageSlider")->width() > 100);
    }

    // The window's title and the application's: the product name after start and after each
    // run, one percent sign while a run shows its progress, never the bare name in between.
    void longReadsDriveTheProgressDisplay()
    {
        const QString big = dir.filePath("big.db");
        // Large enough for the read to pass through the single percent steps that are looked for
        // below.
        QVERIFY(fx::writeLargeThumbsDb(big, 3000));
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        const QString base = w->windowTitle();
        QVERIFY(base.startsWith("Glintra ver. 3.1     "));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Glintra"));
        // Samples of the other displays, taken at each change of the window title, that is, while
        // the read is still going on.
        QStringList titles, captions, appTitles;
        QList<int> bar;
        auto *header = child<HeaderPanel>(*w, "fileDetailsPanel");
        auto *progress = child<QProgressBar>(*w, "progressBar");
        connect(w.get(), &QWidget::windowTitleChanged, this, [&](const QString &t) {
            titles << t;
            captions << header->caption();
            appTitles << QGuiApplication::applicationDisplayName();
            // -1 stands for a hidden bar, so that a value left in it is not taken for visible
            // progress. isVisibleTo asks about the bar relative to the window.
            bar << (progress->isVisibleTo(w.get()) ? progress->value() : -1);
        });
        // The second run shows that the first one left nothing behind that spoils the titles of
        // the next.
        for (int run = 0; run < 2; ++run) {
            titles.clear();
            w->openDocument(big);
            QVERIFY(titles.contains("1 %"));
            QVERIFY(titles.contains("99 %"));
            QVERIFY(captions.contains("50 %"));
            QVERIFY(appTitles.contains("50 %"));
            QVERIFY(bar.contains(50));
            // A title is either the normal one or a percentage; anything else would flicker in the
            // title bar between the two.
            for (const QString &t : titles) {
                QVERIFY2(t == base || QRegularExpression("^\\d{1,3} %$").match(t).hasMatch(), qPrintable(t));
                QVERIFY(t != QStringLiteral("Glintra"));
            }
            // A percent sign could be doubled if a text that already has one went through the
            // formatting again.
            for (const QString &t : captions + appTitles)
                QVERIFY2(!t.contains("%%"), qPrintable(t));
            // Everything used to show progress has to be back to its resting state once the rows
            // are there.
            QCOMPARE(w->windowTitle(), base);
            QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Glintra"));
            QCOMPARE(header->caption(), QStringLiteral("File Details"));
            QVERIFY(!progress->isVisibleTo(w.get()));
            QCOMPARE(w->state().list.rowCount(), 3000);
        }
    }

    // Opens an index of each of three Windows generations in one window. The size buttons differ
    // between them, so the test also shows that the buttons of one kind give way to those of the
    // next.
    void indexRowsOfferTheirSizes()
    {
        const QString folder = dir.filePath("cacheset");
        QDir().mkpath(folder);
        for (const fx::NamedFixture &f : fx::allFixtures()) {
            if (!f.fileName.startsWith("thumbcache/win7_set/") && !f.fileName.startsWith("thumbcache/win8_set/")
                && !f.fileName.startsWith("thumbcache/win10_set/"))
                continue;
            // Drops "thumbcache/" but keeps the set's own folder, because all three sets use the
            // same file names.
            const QString path = QDir(folder).filePath(f.fileName.mid(QStringLiteral("thumbcache/").size()));
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(f.write(path));
        }
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {QDir(folder).filePath("win7_set/thumbcache_idx.db")});
        QCOMPARE(header(*w, 1), QStringLiteral("Available Max Size"));
        auto *sizeSelector = child<QWidget>(*w, "sizeSelector");
        QVERIFY(sizeSelector->isVisible());
        auto *r1024 = child<QRadioButton>(*w, "sizeButton1024");
        auto *r32 = child<QRadioButton>(*w, "sizeButton32");
        // The largest size that the row has is chosen at the start, here 1024.
        QVERIFY(r1024->isChecked());
        QVERIFY(r32->isEnabled());
        QVERIFY(r32->toolTip().endsWith("thumbcache_32.db"));
        auto *preview = child<PictureWidget>(*w, "previewPicture");
        // Kept so that the smaller picture can be compared with it; the exact sizes depend on the
        // fixture.
        const QSize large = preview->image().size();
        QVERIFY(!large.isEmpty());
        r32->click();
        QVERIFY(preview->image().width() < large.width());
        // The details name the cache file the shown entry comes from, and so must change with the
        // chosen size.
        QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("Entry Header (thumbcache_32.db)"));
        QVERIFY(!w->state().list.row(0).record->entryName.isEmpty());

        // Windows 8 records never show the selector.
        w->openDocument(QDir(folder).filePath("win8_set/thumbcache_idx.db"));
        QVERIFY(!sizeSelector->isVisible());
        QVERIFY(!child<PictureWidget>(*w, "previewPicture")->image().isNull());

        // Windows 10 records offer the sizes found for the row, the largest chosen.
        w->openDocument(QDir(folder).filePath("win10_set/thumbcache_idx.db"));
        QVERIFY(sizeSelector->isVisible());
        // The five fixed buttons are replaced by the panel with more sizes; both must not be
        // visible together.
        QVERIFY(!r32->isVisible());
        QVERIFY(child<QWidget>(*w, "moreSizesPanel")->isVisible());
        auto *s2560 = child<QRadioButton>(*w, "moreSizeButton2560");
        QVERIFY(s2560->isVisible() && s2560->isChecked());
        QVERIFY(s2560->toolTip().endsWith("thumbcache_2560.db"));
        // No entry of this size was found for the row, so its button is not offered at all.
        QVERIFY(!child<QRadioButton>(*w, "moreSizeButton1920")->isVisible());
        const QSize largest = preview->image().size();
        child<QRadioButton>(*w, "moreSizeButton32")->click();
        QVERIFY(preview->image().width() < largest.width());
        QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("Entry Header (thumbcache_32.db)"));

        // And a Windows 7 index has its five buttons back.
        w->openDocument(QDir(folder).filePath("win7_set/thumbcache_idx.db"));
        // Goes back to the first kind to see that hiding the five buttons was undone and the
        // largest is chosen again.
        QVERIFY(r32->isVisible() && r1024->isChecked());
        QVERIFY(!child<QWidget>(*w, "moreSizesPanel")->isVisible());
    }

    // View > Show Entries Without Image Data lists an open cache again with them, marked; a
    // selected one shows the card and no picture of its own; the choice is remembered.
    void entriesWithoutImageDataOnRequest()
    {
        // The mixed sample has 15 entries, 11 with image data and 4 without.
        const QString cache = dir.filePath("win7_mixed.db");
        for (const fx::NamedFixture &f : fx::allFixtures())
            if (f.fileName == "thumbcache/win7_mixed.db")
                QVERIFY(f.write(cache));
        ScriptedDialogs dialogs;
        {
            auto w = makeWindow(dialogs, {cache});
            QAction *item = w->action(ActionId::EntriesWithoutImage);
            QVERIFY(item->isCheckable() && !item->isChecked());
            QVERIFY(w->menuBar()->findChild<QMenu *>("viewMenu")->actions().contains(item));
            auto *list = child<QTableView>(*w, "thumbnailList");
            QCOMPARE(list->model()->rowCount(), 11);
            item->trigger();
            // The open document is listed again at once, without a new Open: 11 + 4 = 15 rows.
            QCOMPARE(list->model()->rowCount(), 15);
            // The mark stands where other rows have their date or text, in the third column.
            QCOMPARE(cell(*w, 4, 2), QStringLiteral("Image Data is absent"));
            // A row with a picture, chosen first, so that the card which follows is a real change
            // of the preview.
            list->setCurrentIndex(list->model()->index(3, 0));
            QVERIFY(!child<PictureWidget>(*w, "previewPicture")->image().isNull());
            list->setCurrentIndex(list->model()->index(4, 0));
            QCOMPARE(child<PictureWidget>(*w, "previewPicture")->image(), noImageDataPicture());
            QVERIFY(!w->action(ActionId::View)->isEnabled());
            QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("  Image Data is absent"));
        }
        SettingsStore store(settingsDir);
        // A value that was not saved reads as 0 here and fails the comparison. The window is
        // already destroyed at this point.
        QCOMPARE(store.readInt(Hive::HKCU, "Software\\Corvane\\Glintra3\\Window", "EntriesWithoutImage").value_or(0), 1);
        // Acts as the next start of the program: the choice must apply to the first document it
        // opens.
        auto w = makeWindow(dialogs, {cache});
        QVERIFY(w->action(ActionId::EntriesWithoutImage)->isChecked());
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->rowCount(), 15);
        w->action(ActionId::EntriesWithoutImage)->trigger();
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->rowCount(), 11);
        // The number of left out entries is still known when they are not listed.
        QCOMPARE(w->state().entriesWithoutImage, 4);
    }

    // The details trees' second column names each raw value's field, offset and length, as a
    // structure view does; View > Show Field Column hides it, and the choice is remembered.
    void fieldColumnNamesEachRawValue()
    {
        const QString cache = dir.filePath("win7_mixed.db");
        for (const fx::NamedFixture &f : fx::allFixtures())
            if (f.fileName == "thumbcache/win7_mixed.db")
                QVERIFY(f.write(cache));
        ScriptedDialogs dialogs;
        // Joins both columns of each item with " | " and ignores the depth, as these checks are
        // about the second column.
        const auto fieldTexts = [](QTreeWidget *tree) {
            QStringList out;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                out << (*it)->text(0) + " | " + (*it)->text(1);
            return out;
        };
        {
            auto w = makeWindow(dialogs, {cache});
            QAction *item = w->action(ActionId::FieldColumn);
            // Shown by default, so a missing setting has to read as on.
            QVERIFY(item->isCheckable() && item->isChecked());
            QVERIFY(w->menuBar()->findChild<QMenu *>("viewMenu")->actions().contains(item));
            auto *tree = child<QTreeWidget>(*w, "thumbnailDetailsTree");
            child<QTableView>(*w, "thumbnailList")->setCurrentIndex(child<QTableView>(*w, "thumbnailList")->model()->index(0, 0));
            const QStringList lines = fieldTexts(tree);
            // The field text is name, offset in hex and length, here eight bytes. The offset is
            // left open in the pattern.
            QVERIFY2(lines.contains(QRegularExpression("^Header checksum 0x[0-9A-F]+: OK \\| header checksum  @0x[0-9A-F]+ 8$")), qPrintable(lines.join('\n')));
            // A value the program worked out itself has no place in the file, so its second column
            // is empty.
            QVERIFY2(lines.contains(QRegularExpression("^Number: 1 \\| $")), qPrintable(lines.join('\n')));
            QVERIFY(!tree->isColumnHidden(1));
            item->trigger();
            // One command serves both details trees; hiding the column in just one would leave
            // them out of step.
            QVERIFY(tree->isColumnHidden(1) && child<QTreeWidget>(*w, "fileDetailsTree")->isColumnHidden(1));
        }
        SettingsStore store(settingsDir);
        // The fallback is 1, the opposite of what is expected, so a choice that was not saved
        // cannot pass.
        QCOMPARE(store.readInt(Hive::HKCU, "Software\\Corvane\\Glintra3\\Window", "FieldColumn").value_or(1), 0);
        auto w = makeWindow(dialogs, {cache});
        QVERIFY(!w->action(ActionId::FieldColumn)->isChecked());
        QVERIFY(child<QTreeWidget>(*w, "thumbnailDetailsTree")->isColumnHidden(1));
    }

    // File names from a cache are foreign text. Control characters and direction marks in them
    // must not break a row apart or turn an extension around on screen, while the stored name
    // stays as it was read.
    void hostileNamesShowOnOneLine()
    {
        const QString cache = dir.filePath("win7_hostile_names.db");
        for (const fx::NamedFixture &f : fx::allFixtures())
            if (f.fileName == "thumbcache/win7_hostile_names.db")
                QVERIFY(f.write(cache));
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {cache});
        auto *list = child<QTableView>(*w, "thumbnailList");
        // Tab, line feed and the right-to-left override show escaped on their row; the rows keep the names as read.
        QCOMPARE(cell(*w, 5, 1), QStringLiteral("tab\\there.jpg"));
        QCOMPARE(cell(*w, 6, 1), QStringLiteral("line\\nfeed.jpg"));
        QCOMPARE(cell(*w, 12, 1), QStringLiteral("photo\\u202Egpj.exe"));
        // The tip escapes the name in the same way as the cell; a real line feed there would look
        // like a second entry.
        QCOMPARE(list->model()->index(6, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("line\\nfeed.jpg"));
        // The record keeps the real line feed. Escaping belongs to the display, so other uses of
        // the name still get the original.
        QCOMPARE(w->state().list.row(6).subItems.value(0), QStringLiteral("line\nfeed.jpg"));

        // The long name: whole in the row's tip and in the details, elided in the strip's caption.
        const QString longName = w->state().list.row(16).subItems.value(0);
        QVERIFY(longName.size() >= 2048);
        // The tip is wrapped into several lines, and the breaks are taken out before the
        // comparison.
        QCOMPARE(list->model()->index(16, 1).data(Qt::ToolTipRole).toString().remove('\n'), longName);
        // Row 16 lies on page 2 and so in tile 02.
        list->setCurrentIndex(list->model()->index(16, 0));
        QVERIFY(treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree")).contains("  External File Reference: " + longName));
        auto *panel = child<HeaderPanel>(*w, "stripTile02");
        // The panel knows the whole name while its label shows a shortened one with an ellipsis; a
        // name of 2048 characters in the label would stretch the strip.
        QCOMPARE(panel->caption(), longName);
        const QLabel *caption = child<QLabel>(*w, "stripTile02Caption");
        QVERIFY(caption->text().size() < 200);
        QVERIFY(caption->text().contains(QChar(0x2026)));
        // The tile's tip starts with the row number, counted from 1, so row 16 reads 17.
        QCOMPARE(panel->toolTip().remove('\n'), "17.   " + longName + "   ");
    }

    // The strip shows the rows in the list's order after every sort, and a click on a small
    // picture selects the row it shows.
    void stripFollowsEverySort()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs, {thumbs});
        const auto stripMatchesList = [&] {
            // The first row of the page shown: page 2 gives (2 - 1) * 15 = 15, and the loop then
            // stops after five tiles at row 19.
            const int first = (child<QSlider>(*w, "pageSlider")->value() - 1) * 15;
            for (int k = 0; k < 15 && first + k < 20; ++k) {
                const QString panel = QStringLiteral("stripTile%1").arg(k + 1, 2, 10, QLatin1Char('0'));
                if (child<HeaderPanel>(*w, qPrintable(panel))->caption() != cell(*w, first + k, 1))
                    return false;
            }
            return true;
        };
        // Clicking a column twice reverses it, so this goes through date up and down, name up and
        // down, and number up.
        for (int column : {2, 2, 1, 1, 0}) {
            w->onThumbnailColumnClicked(column);
            QVERIFY2(stripMatchesList(), qPrintable(header(*w, column)));
        }
        w->onThumbnailColumnClicked(1);
        // Tile positions and row numbers agree on page 1, which keeps the following check simple.
        child<QSlider>(*w, "pageSlider")->setValue(1);
        // The click handler counts tiles from 0 while their names count from 01: position 2 is
        // stripTile03 and row 2.
        w->onStripPictureClicked(2);
        auto *list = child<QTableView>(*w, "thumbnailList");
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(child<HeaderPanel>(*w, "stripTile03")->caption(), cell(*w, 2, 1));
        QVERIFY(child<HeaderPanel>(*w, "stripTile03")->highlighted());
    }

    // Commands follow each open and reset; nothing that looks clickable does nothing.
    void commandStateFollowsOpensAndResets()
    {
        // Goes through an empty window, a good document, a damaged one and one with a row that has
        // no picture. Commands left on after the good document would act on rows that are gone.
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        using enum ActionId;
        const auto enabled = [&](ActionId id) { return w->action(id)->isEnabled(); };
        for (ActionId id : {SelectAll, LeftRotate, RightRotate, BestFit, ActualSize, View, ViewfromImage, MoreDetails})
            QVERIFY2(!enabled(id), qPrintable(w->action(id)->objectName()));
        // Buttons in the window are checked apart from the menu actions they stand for, since both
        // have to be disabled.
        for (const char *button : {"rotateLeftButton", "viewPreviewButton"})
            QVERIFY2(!child<QWidget>(*w, button)->isEnabled(), button);
        QVERIFY(enabled(HelpAbout) && enabled(Open) && enabled(Exit) && enabled(BruteForce) && enabled(SearchAll));
        QVERIFY(child<QWidget>(*w, "searchFolderButton")->isEnabled());
        QVERIFY(child<QWidget>(*w, "carveButton")->isEnabled());
        // A disabled button also looks disabled: its icon is drawn faint.
        const auto opacity = [](const QImage &image) {
            // Adds up the alpha of all pixels; a fainter icon of the same shape gives a smaller
            // sum.
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qAlpha(image.pixel(x, y));
            return sum;
        };
        const QIcon locator = w->action(SearchAll)->icon();
        // The disabled icon must have less than half the opacity of the normal one, so that the
        // difference can be seen.
        QVERIFY(opacity(locator.pixmap(24, QIcon::Disabled).toImage()) * 2 < opacity(locator.pixmap(24, QIcon::Normal).toImage()));
        w->openDocument(thumbs);
        QVERIFY(enabled(SelectAll) && enabled(LeftRotate) && enabled(BestFit));
        w->openDocument(damaged);
        // A failed open has to reset what the good one switched on.
        for (ActionId id : {SelectAll, Invert, LeftRotate, BestFit, ActualSize})
            QVERIFY2(!enabled(id), qPrintable(w->action(id)->objectName()));
        QVERIFY(child<PictureWidget>(*w, "previewPicture")->image().isNull());

        // A row without a picture unchecks both fit buttons; the next picture checks Best Fit again.
        w->openDocument(withoutPicture);
        auto *list = child<QTableView>(*w, "thumbnailList");
        auto *bestFit = child<QRadioButton>(*w, "bestFitRadio");
        auto *actual = child<QRadioButton>(*w, "actualSizeRadio");
        list->setCurrentIndex(list->model()->index(1, 0));
        // Without a picture there is nothing to fit, so neither button may stay marked. Radio
        // buttons of one group keep one checked by themselves, which makes this state easy to
        // break.
        QVERIFY(!bestFit->isChecked() && !actual->isChecked() && !bestFit->isEnabled());
        list->setCurrentIndex(list->model()->index(0, 0));
        QVERIFY(bestFit->isChecked() && bestFit->isEnabled());

        w->action(HelpAbout)->trigger();
        QCOMPARE(dialogs.aboutBoxes, 1);
        // Sends the link's signal directly instead of finding the right spot for a mouse click;
        // the dialog host records the address, so no browser starts.
        emit child<QLabel>(*w, "webAddressLink")->linkActivated(QString());
        QCOMPARE(dialogs.openedAddresses.size(), 1);
    }

    // A long address is shown whole: a smaller font, then broken after its separators.
    void aboutBoxShowsTheWholeAddress()
    {
        const QString address = QStringLiteral("https://www.example.invalid/products/glintra/version-3.1/support/index.html");
        AboutBox box(address, QStringLiteral("ver. 3.1"), nullptr, QStringLiteral("\u00DCber..."));
        QCOMPARE(box.windowTitle(), QStringLiteral("\u00DCber..."));
        // Shown first, because the label's final geometry is set by the layout.
        box.show();
        auto *link = box.findChild<QLabel *>("webAddressLink");
        // Width and lower edge are both checked: breaking the address makes the label taller, and
        // it must still end inside the box.
        QVERIFY(link->sizeHint().width() <= box.width());
        QVERIFY(link->geometry().bottom() <= box.height());
        QTextDocument shown;
        // Turns the label's rich text back into plain text. The zero-width spaces that allow a
        // break after a separator are then removed, which must leave the exact address.
        shown.setHtml(link->text());
        QCOMPARE(shown.toPlainText().remove(QChar(0x200B)), address);
    }

    void aboutBox()
    {
        AboutBox box(QStringLiteral("https://example.invalid/"), QStringLiteral("ver. 3.1"));
        QCOMPARE(box.size(), QSize(233, 314));
        QCOMPARE(box.windowTitle(), QStringLiteral("About..."));
        QCOMPARE(box.findChild<QLabel *>("versionLabel")->text(), QStringLiteral("ver. 3.1"));
        auto *picture = box.findChild<QLabel *>("picture");
        QVERIFY(picture);
        QCOMPARE(picture->toolTip(), QStringLiteral("ver. 3.1"));
        QCOMPARE(box.findChild<QLabel *>("webAddressLink")->text(), QStringLiteral("https://example.invalid/"));
        // Kept for comparison, since the test has no other way to tell the two pictures apart.
        const QImage first = picture->pixmap().toImage();
        // A click with Shift held changes the picture; the plain click below must leave it as it
        // is.
        QTest::mouseClick(picture, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(box.showsSecondPicture());
        QVERIFY(picture->pixmap().toImage() != first);
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(box.showsSecondPicture()); // without Shift nothing changes
    }

    // The association is written in two forms, as registry-like keys in the settings and as files
    // in the desktop's data folder. Both are checked, and then that a later start does not bring
    // back what the user removed.
    void firstRunRegistersTheAssociation()
    {
        ScriptedDialogs dialogs;
        {
            auto w = makeWindow(dialogs, {}, QLocale(QLocale::German, QLocale::Germany));
            QVERIFY(w->firstRun());
        }
        SettingsStore store(settingsDir);
        const auto value = [&store](const char *key) { return store.readString(Hive::HKCR, key, QString()).value_or("<none>"); };
        QCOMPARE(value("\\.db"), QStringLiteral("Glintra3"));
        UiTexts german;
        QVERIFY(german.loadLanguage("DEU", langDir));
        QCOMPARE(value("\\Glintra3"), german.text(TxtThumbnailCacheFiles));
        // Program and file are quoted apart from each other, because the program's folder has a
        // space in its name.
        QCOMPARE(value("\\Glintra3\\shell\\open\\command"), QLatin1Char('"') + programPath + QStringLiteral("\" \"%1\""));
        const QString data = dir.filePath("home/.local/share");
        QVERIFY(QFileInfo(data + "/mime/packages/glintra3-thumbnail-cache.xml").isFile());
        QFile launcher(data + "/applications/glintra3-thumbnail-cache.desktop");
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        // In a desktop entry %f stands for the chosen file; the program's path is quoted here as
        // well.
        QVERIFY(launcher.readAll().contains("\nExec=\"" + QFile::encodeName(programPath) + "\" %f\n"));

        // Only the first run registers: a later start leaves a removed association removed.
        QVERIFY(store.deleteKey(Hive::HKCR, "\\.db"));
        auto w = makeWindow(dialogs);
        QVERIFY(!w->firstRun());
        QVERIFY(!store.keyExists(Hive::HKCR, "\\.db"));
    }

    // Makes both launchers, makes one of them again, makes it in another language and finally lets
    // both fail.
    void desktopAndQuickLaunchIcons()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        const QString desktop = dir.filePath("home/Desktop/Glintra.desktop");
        const QString quickLaunch = dir.filePath("home/.local/share/applications/Glintra.desktop");
        // The home folder is shared by the tests, so anything of that name is removed before the
        // count of files below.
        QFile::remove(desktop);
        QFile::remove(quickLaunch);
        QVERIFY(w->action(ActionId::DesktopIcon)->isEnabled() && w->action(ActionId::QuickLaunchIcon)->isEnabled());
        w->action(ActionId::DesktopIcon)->trigger();
        // Triggered twice on purpose: the second time must replace the launcher and not put a
        // numbered copy beside it.
        w->action(ActionId::DesktopIcon)->trigger();
        w->action(ActionId::QuickLaunchIcon)->trigger();
        QCOMPARE(dialogs.messages, QStringList({"Operation complete", "Operation complete", "Operation complete"}));
        for (const QString &path : {desktop, quickLaunch}) {
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray text = f.readAll();
            QVERIFY(text.contains("\nName=Glintra\n"));
            // The launcher starts the program without a file, so unlike the association's entry it
            // has no %f.
            QVERIFY(text.contains("\nExec=\"" + QFile::encodeName(programPath) + "\"\n"));
            QVERIFY(text.contains("\nPath=" + QFile::encodeName(QFileInfo(programPath).absolutePath()) + "\n"));
        }
        QCOMPARE(QDir(dir.filePath("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList({"Glintra.desktop"}));

        // In German the message is translated; the product name, and so the file, stays.
        w->onLanguageChosen("DEU");
        dialogs.messages.clear();
        w->action(ActionId::DesktopIcon)->trigger();
        UiTexts german;
        QVERIFY(german.loadLanguage("DEU", langDir));
        QCOMPARE(dialogs.messages, QStringList({german.text(TxtOperationComplete)}));
        // Still a single file: a translated file name would have left a second launcher on the
        // desktop.
        QCOMPARE(QDir(dir.filePath("home/Desktop")).entryList(QDir::Files | QDir::Hidden), QStringList({"Glintra.desktop"}));
        w->onLanguageChosen("ENU");

        // Something in the way that is no file: the error message of each command.
        QVERIFY(QFile::remove(desktop) && QFile::remove(quickLaunch));
        // A folder under the launcher's name makes the writing fail for any user, root included,
        // which taking away write permission would not.
        QVERIFY(QDir().mkpath(desktop) && QDir().mkpath(quickLaunch));
        dialogs.messages.clear();
        w->action(ActionId::DesktopIcon)->trigger();
        w->action(ActionId::QuickLaunchIcon)->trigger();
        QCOMPARE(dialogs.messages, QStringList({"Error: \nUnable to create a desktop icon", "Error: \nUnable to create a Quick Launch icon"}));
        // rmdir removes empty folders only, so it also shows that nothing was written inside. The
        // home folder is left usable for other tests.
        QVERIFY(QDir().rmdir(desktop) && QDir().rmdir(quickLaunch));
    }

    // Help is offered even when no guide is installed; it is looked for at the moment the command
    // is used, so the file created halfway through is found without a new window.
    void helpOpensTheUserGuide()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        QVERIFY(w->action(ActionId::Help)->isEnabled());
        // None beside the program nor in its data folder: nothing happens.
        w->action(ActionId::Help)->trigger();
        QVERIFY(dialogs.openedAddresses.isEmpty());
        // Relative to the program: from its bin folder up one level and down into share.
        const QString data = QFileInfo(programPath).absolutePath() + "/../share/glintra3";
        QVERIFY(QDir().mkpath(data));
        // Cleaned of the "..", because the opened address is compared as text.
        const QString guide = QDir::cleanPath(data + "/Glintra3.html");
        QFile f(guide);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
        f.close();
        w->action(ActionId::Help)->trigger();
        QCOMPARE(dialogs.openedAddresses, QStringList({QUrl::fromLocalFile(guide).toString()}));
        // Removed again, so that a later test starts without a guide.
        QVERIFY(QFile::remove(guide));
    }

    void hiddenFilesMarksAtStart()
    {
        ScriptedDialogs dialogs;
        {
            auto w = makeWindow(dialogs);
            // With nothing saved, hidden files are not shown and the matching menu item has the
            // mark.
            QVERIFY(w->action(ActionId::NoShowHiddenFiles)->isChecked());
            QVERIFY(!w->action(ActionId::ShowHiddenFiles)->isChecked());
            QVERIFY(w->action(ActionId::NoShowHiddenFiles)->isVisible());
            w->action(ActionId::ShowHiddenFiles)->trigger();
            // The two items act as a pair: marking one must clear the other.
            QVERIFY(w->action(ActionId::ShowHiddenFiles)->isChecked());
            QVERIFY(!w->action(ActionId::NoShowHiddenFiles)->isChecked());
        }
        // Values that cannot be read at start hide both options for the whole run.
        const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
        // Text where a number is expected makes the setting unreadable for the window started
        // next.
        SettingsStore(settingsDir).writeString(Hive::HKCU, key, "Hidden", "not a number");
        auto w = makeWindow(dialogs);
        QVERIFY(!w->action(ActionId::ShowHiddenFiles)->isVisible());
        // A good value is put in place while the window runs. Opening a dialog must not make the
        // options appear halfway through the run.
        SettingsStore(settingsDir).writeInt(Hive::HKCU, key, "Hidden", 1);
        dialogs.fileToOpen.clear();
        w->action(ActionId::Open)->trigger();
        QVERIFY(!w->action(ActionId::ShowHiddenFiles)->isVisible());
    }

    // Looks at a window without a document: the file types offered by Open, the strip's context
    // menu and the headers of the list of found files.
    void openDialogAndPopups()
    {
        ScriptedDialogs dialogs;
        auto w = makeWindow(dialogs);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Glintra"));
        dialogs.fileToOpen.clear();
        w->action(ActionId::Open)->trigger();
        QCOMPARE(dialogs.lastFilters.size(), 2);
        QCOMPARE(dialogs.lastFilters[0].text, QStringLiteral("Thumbnail cache files (*.db)"));
        QCOMPARE(dialogs.lastFilters[0].patterns, QStringList{"*.db"});
        QCOMPARE(dialogs.lastFilters[1].text, QStringLiteral("All files (*.*)"));
        // The label says *.* but the pattern is *, which also matches names without a dot.
        QCOMPARE(dialogs.lastFilters[1].patterns, QStringList{"*"});

        auto *popup = w->findChild<QMenu *>("stripPictureMenu");
        QVERIFY(popup);
        QStringList items;
        for (QAction *a : popup->actions()) {
            // Separators are noted as "-", so that the grouping of the menu is compared along with
            // the order.
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
            // No row is selected, so every command of this menu has to be off.
            QVERIFY(a->isSeparator() || !a->isEnabled());
        }
        QCOMPARE(items, (QStringList{"ActionExtractSelected", "-", "ActionView", "ActionOpenWith", "-", "ActionOrigView"}));
        QAbstractItemModel *found = child<QTreeView>(*w, "foundFilesList")->model();
        QStringList headers;
        for (int c = 0; c < found->columnCount(); ++c)
            headers << found->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"File", "Size", "Modified - Deleted", "Location"}));
    }

    // A language chosen at start or later reaches every text on screen: tabs, trees, the
    // status bar, the strip, sort marks, dates and Qt's own buttons.
    void languageReachesEveryText()
    {
        UiTexts german, russian;
        QVERIFY(german.loadLanguage("DEU", langDir));
        QVERIFY(russian.loadLanguage("RUS", langDir));
        ScriptedDialogs dialogs;
        // With an empty settings folder the language comes from the locale, so German is there
        // from the first text on.
        auto w = makeWindow(dialogs, {}, QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(child<QTabWidget>(*w, "previewTabs")->tabText(0), german.text(TxtImageView));
        QCOMPARE(child<QTabWidget>(*w, "documentTabs")->tabText(0), german.text(TxtFile));
        // The caption of a button that Qt itself supplies, looked up in Qt's own context; it shows
        // that Qt's translation is loaded along with the program's.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

        w->openDocument(thumbs);
        // Sorted before the switch, so that the header has to keep its mark while its text is
        // replaced.
        w->onThumbnailColumnClicked(1);
        w->onLanguageChosen("RUS");
        QCOMPARE(header(*w, 1), russian.text(TxtOriginalName) + " v");
        QCOMPARE(child<QTabWidget>(*w, "previewTabs")->tabText(0).left(1), QStringLiteral("#"));
        const QStringList details = treeLines(child<QTreeWidget>(*w, "fileDetailsTree"));
        QVERIFY2(details.contains(russian.text(TxtFileInfo)), qPrintable(details.join('|')));
        QVERIFY(details.contains("  " + russian.text(TxtThumbnails) + ": 20"));
        const QStringList thumbDetails = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
        QVERIFY(thumbDetails.contains(russian.text(TxtThumbnailInfo)));
        QVERIFY(child<QLabel>(*w, "statusPanel0")->text().contains(russian.text(TxtSec) + ". " + russian.text(TxtThumbnails) + ": 20"));
        QVERIFY(child<QLabel>(*w, "statusPanel1")->text().startsWith(russian.text(TxtImageDimension) + ": "));
        QCOMPARE(child<HeaderPanel>(*w, "stripPanel")->caption(), russian.text(TxtPage) + ": 1");
        // Row 5 in the sorted order; the cell and the record are both taken from that place in the
        // list.
        const ThumbnailRow &row = w->state().list.row(5);
        QCOMPARE(cell(*w, 5, 2), fileTimeText(row.record->timeKey.toULongLong(), QLocale(QLocale::Russian, QLocale::Russia)));
        // Qt's translation for German must be exchanged, not kept beside the Russian one.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        w->onLanguageChosen("ENU");
        // The sort mark has now survived two switches, and the file details are built again in
        // English.
        QCOMPARE(header(*w, 1), QStringLiteral("Original Name v"));
        QVERIFY(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")).contains("  Thumbnails: 20"));
    }

    // At the size the window starts with on a 1024 x 768 screen, in every shipped language,
    // with an index open (so the size selector shows): no caption is cut, the strip's third
    // row is whole, and where the window was left is where it opens next time.
    void textsFitInEveryLanguage()
    {
        const QString folder = dir.filePath("fitset");
        for (const fx::NamedFixture &f : fx::allFixtures()) {
            if (!f.fileName.startsWith("thumbcache/win7_set/"))
                continue;
            const QString path = QDir(folder).filePath(f.fileName.mid(QStringLiteral("thumbcache/").size()));
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(f.write(path));
        }
        // An index, because its size selector takes room that other documents leave free.
        const QString index = QDir(folder).filePath("win7_set/thumbcache_idx.db");
        for (const char *code : {"ENU", "DEU", "ESN", "FRA", "RUS"}) {
            ScriptedDialogs dialogs;
            auto w = makeWindow(dialogs, {index});
            // Nine tenths of 1024 x 768, rounded down: 921.6 gives 921 and 691.2 gives 691.
            w->resize(921, 691);
            w->onLanguageChosen(code);
            // Gives the layout time to settle after the resize and the new, possibly longer,
            // texts.
            QTest::qWait(20);
            // A button narrower than its size hint would cut its caption.
            for (const QRadioButton *radio : w->findChildren<QRadioButton *>())
                if (radio->isVisible())
                    QVERIFY2(radio->width() >= radio->sizeHint().width(), qPrintable(QStringLiteral("%1 %2").arg(code, radio->text())));
            auto *list = child<QTableView>(*w, "thumbnailList");
            // The size hint of a section has room for its whole caption, in each language.
            for (int c = 0; c < 3; ++c)
                QVERIFY2(list->horizontalHeader()->sectionSize(c) >= list->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(QStringLiteral("%1 %2").arg(code, header(*w, c))));
            const QLabel *summary = child<QLabel>(*w, "statusPanel0");
            // The summary is measured in the label's own font against the width the label was
            // given.
            QVERIFY2(summary->width() >= summary->fontMetrics().horizontalAdvance(summary->text()), qPrintable(summary->text()));
            // The grid of three rows is whole on screen, and each row has room for a picture.
            const QWidget *grid = child<QWidget>(*w, "stripGrid");
            // The visible part must be as large as the widget itself, which fails as soon as a
            // neighbour or the window's edge cuts anything off.
            QCOMPARE(grid->visibleRegion().boundingRect().size(), grid->size());
            // Three rows of at least 60 pixels, 180 together.
            QVERIFY(grid->height() >= 3 * 60);
        }

        // Moved and resized, the window opens the same way next time.
        ScriptedDialogs dialogs;
        QList<int> sizes;
        {
            auto w = makeWindow(dialogs);
            w->resize(850, 640);
            auto *splitter = child<QSplitter>(*w, "mainSplitter");
            splitter->setSizes({400, 430});
            // Read back after setting, since the splitter may adjust the wished 400 and 430 to the
            // space it has.
            sizes = splitter->sizes();
            // A width that no default is likely to give, so finding it again means it was
            // restored.
            child<QTableView>(*w, "thumbnailList")->setColumnWidth(0, 77);
            w->close();
        }
        // Under the names earlier versions saved them by, so that a layout saved then still applies.
        const QString saved = SettingsStore(settingsDir).readString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Window", "Splitters").value_or("");
        for (const char *name : {"AllDbSplitter=", "TeSplitter1=", "TeSplitter2=", "RightSplitter="})
            QVERIFY2(saved.contains(QLatin1String(name)), qPrintable(saved));
        // makeWindow would otherwise force its own size and hide whether the saved one was
        // restored.
        resizeNewWindows = false;
        auto w = makeWindow(dialogs);
        // Put back before the checks, because a failing one leaves the function at once.
        resizeNewWindows = true;
        QCOMPARE(w->size(), QSize(850, 640));
        QCOMPARE(child<QSplitter>(*w, "mainSplitter")->sizes(), sizes);
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->columnWidth(0), 77);
    }

    // A Windows Search database names the rows of a cache: the fourth column, the details, the
    // count in the file details, sorting by the path; remembered for the folder; a file that is
    // no database leaves everything as it was.
    void searchDatabase()
    {
        // The cache files and the database share this folder; its name has a space, as user
        // folders may.
        const QString folder = dir.filePath("search set");
        fixtures::CacheSet set;
        QVERIFY(fixtures::writeCacheSet(folder, set));
        const QString db = dir.filePath("search set/Windows.db");
        QVERIFY(fixtures::writeWindowsDb(db, fixtures::searchRowsForSet()));
        const QString cache = folder + "/thumbcache_256.db";
        ScriptedDialogs dialogs;
        {
            auto w = makeWindow(dialogs, {cache});
            auto *list = child<QTableView>(*w, "thumbnailList");
            QCOMPARE(list->model()->columnCount(), 3);
            // The cache is picked as if it were the database: a file that exists and can be read
            // but is of the wrong kind.
            dialogs.fileToOpen = cache; // no database: nothing changes
            w->action(ActionId::SearchDatabase)->trigger();
            QVERIFY(dialogs.messages.value(0).endsWith(" : not a Windows Search database (neither SQLite nor ESE)"));
            // The refusal must not leave an empty fourth column behind.
            QCOMPARE(list->model()->columnCount(), 3);

            dialogs.messages.clear();
            dialogs.fileToOpen = db;
            w->action(ActionId::SearchDatabase)->trigger();
            QVERIFY(dialogs.messages.isEmpty());
            // The column for the path appears only with the names; the list had three before.
            QCOMPARE(list->model()->columnCount(), 4);
            QCOMPARE(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Original Path"));
            QCOMPARE(list->model()->index(0, 3).data().toString(), QStringLiteral("C:\\Users\\examiner\\Pictures\\picture 0.jpg"));
            // Four of the six rows get a name, so a row without one has to show an empty cell and
            // not a neighbour's path.
            QVERIFY(list->model()->index(5, 3).data().toString().isEmpty());
            // The count of names found by the reversed id is told apart, as those are matched in a
            // less direct way.
            QVERIFY(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")).contains("  Named by Windows Search: 4 / 6, 1 by the id reversed"));
            list->setCurrentIndex(list->model()->index(2, 0));
            // The tree shows every text escaped; a Windows path reads as written.
            const QStringList thumbLines = treeLines(child<QTreeWidget>(*w, "thumbnailDetailsTree"));
            QVERIFY2(thumbLines.contains("  Original Path: C:\\Users\\examiner\\Pictures\\picture 2.jpg"), qPrintable(thumbLines.join('\n')));
            QVERIFY(thumbLines.contains("  Original Size: 3000"));
            // A language switch writes the count again in the new language, all of it.
            w->onLanguageChosen("DEU");
            // The sentence is put together from several texts, and the German line shows that none
            // of them stayed English.
            QVERIFY(treeLines(child<QTreeWidget>(*w, "fileDetailsTree")).contains("  Von Windows Search benannt: 4 / 6, 1 über die umgekehrte Kennung"));
            QCOMPARE(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Originalpfad"));
            w->onLanguageChosen("ENU");
            // Sorted by the path, the rows without one come first.
            list->horizontalHeader()->sectionClicked(3);
            // An empty path sorts before any text, so the two unnamed rows lead and the path that
            // starts with "file:" comes after the drive paths.
            QVERIFY(list->model()->index(0, 3).data().toString().isEmpty());
            QVERIFY(list->model()->index(5, 3).data().toString().startsWith("file:"));
        }
        // The next window opening a document of that folder names its rows again.
        auto w = makeWindow(dialogs, {folder + "/thumbcache_32.db"});
        // A different cache file and no file dialog: the database is remembered for the folder,
        // not for the document.
        QCOMPARE(child<QTableView>(*w, "thumbnailList")->model()->columnCount(), 4);
    }

    // Not a check but a tool: it draws the window into a file when the environment names one, and
    // is skipped in normal runs.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("GLINTRA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set GLINTRA_SCREENSHOT to a PNG path to take the README screenshot");
        ScriptedDialogs dialogs;
        // Opens the document named in the environment, or the standard sample if none is given.
        auto w = makeWindow(dialogs, {qEnvironmentVariable("GLINTRA_SCREENSHOT_DOC", thumbs)});
        // GLINTRA_SCREENSHOT_SIZE=WxH and GLINTRA_SCREENSHOT_LANG=DEU look at other sizes and languages.
        const QStringList size = qEnvironmentVariable("GLINTRA_SCREENSHOT_SIZE", "1100x720").split('x');
        // "1100x720" is split at the x into width and height. Asking by value() gives an empty
        // string instead of a crash when one part is left out.
        w->resize(size.value(0).toInt(), size.value(1).toInt());
        if (qEnvironmentVariableIsSet("GLINTRA_SCREENSHOT_LANG"))
            w->onLanguageChosen(qEnvironmentVariable("GLINTRA_SCREENSHOT_LANG"));
        // GLINTRA_SCREENSHOT_SEARCHDB=DB names the rows after a Windows Search database.
        if (qEnvironmentVariableIsSet("GLINTRA_SCREENSHOT_SEARCHDB")) {
            // Uses the same command as a user would, with the dialog host giving the path.
            dialogs.fileToOpen = qEnvironmentVariable("GLINTRA_SCREENSHOT_SEARCHDB");
            w->action(ActionId::SearchDatabase)->trigger();
        }
        // GLINTRA_SCREENSHOT_CARVE=FILE shows the rows carved out of FILE instead.
        if (qEnvironmentVariableIsSet("GLINTRA_SCREENSHOT_CARVE")) {
            dialogs.fileToOpen = qEnvironmentVariable("GLINTRA_SCREENSHOT_CARVE");
            w->action(ActionId::BruteForce)->trigger();
        }
        auto *list = child<QTableView>(*w, "thumbnailList");
        // The row counts from 0, so the default 3 selects the fourth one.
        list->setCurrentIndex(list->model()->index(qEnvironmentVariable("GLINTRA_SCREENSHOT_ROW", "3").toInt(), 0));
        // Lets pending layout and paint events finish before the window is grabbed.
        QTest::qWait(100);
        QVERIFY(w->grab().save(path));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc include below
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
