// An installation into a temporary prefix, the viewer's first run and its two launchers, then
// UninstallGlintra3 run from the prefix with its question answered: every file and key the
// installation and the viewer made is checked before and after, and what is not theirs stays.
// HOME, the XDG folders, the temporary folder and dpkg's database folder point into the test's
// own folder.

#include "action_table.h"
#include "mainwindow.h"
#include "shell/settings_store.h"
#include "shell/shortcuts.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace glintra;

namespace {

struct AutoAnswers : DialogHost {
    QStringList messages, addresses;
    MessageAnswer message(QWidget *, const QString &, const QString &text, MessageIcon, MessageButtons) override
    {
        messages << text;
        return MessageAnswer::Ok;
    }
    void openAddress(const QString &address) override { addresses << address; }
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QStringList kLanguages = {"DEU.lang", "ESN.lang", "FRA.lang", "RUS.lang"};
const QStringList kMenuEntries = {"glintra3.desktop", "glintra3-uninstall.desktop", "glintra3-guide.desktop"};
// What an installation holds beside the programs and the menu: the guide's pages, the manual
// pages, the package's documents and the system-wide MIME type.
const QStringList kDocumentFiles = {"glintra3/pages/open.html", "glintra3/pages/open.png", "man/man1/glintra3-cli.1.gz",
                                    "man/man1/Glintra3.1.gz", "man/man1/UninstallGlintra3.1.gz", "doc/glintra3/copyright",
                                    "doc/glintra3/changelog.gz", "doc/glintra3/README.md", "mime/packages/glintra3.xml"};
const QStringList kProgress = {"", "10%", "20%", "30%", "40%", "45%", "55%", "75%", "90%", "96%", "98%", "100%", "Operation complete!"};
const QString kPackageDone = "Your settings, association and shortcuts are removed; the programs themselves are removed "
                             "with the package manager (apt remove glintra3).";

} // namespace

class UninstallTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString systemTemp, prefix, home, data, settings;

    QString bin(const QString &name) const { return prefix + "/bin/" + name; }
    QString shared(const QString &path) const { return prefix + "/share/" + path; }
    QString menu() const { return shared("applications/Corvane/Glintra3"); }
    QString desktopLink() const { return home + "/Desktop/Glintra.desktop"; }
    QString quickLaunchLink() const { return data + "/applications/Glintra.desktop"; }
    QString mimePackage() const { return data + "/mime/packages/glintra3-thumbnail-cache.xml"; }
    QString openEntry() const { return data + "/applications/glintra3-thumbnail-cache.desktop"; }

    // What the viewer does on its first run and when asked for its two launchers.
    void runViewer()
    {
        AutoAnswers answers;
        WindowOptions options;
        options.programPath = bin("Glintra3");
        options.languageFolders = languageFolders(QFileInfo(options.programPath).absolutePath());
        options.locale = QLocale(QLocale::German, QLocale::Germany);
        options.dialogs = &answers;
        MainWindow window(options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.firstRun());
        // The installed language files and guide are found from the program's folder.
        QCOMPARE(window.action(ActionId::Open)->text(), QStringLiteral("Ö&ffnen"));
        window.action(ActionId::Help)->trigger();
        QCOMPARE(answers.addresses, QStringList({QUrl::fromLocalFile(shared("glintra3/Glintra3.html")).toString()}));
        window.action(ActionId::DesktopIcon)->trigger();
        window.action(ActionId::QuickLaunchIcon)->trigger();
        QCOMPARE(answers.messages.size(), 2);
    }

    QStringList runUninstaller(const QString &answer, int expectedExit)
    {
        QProcess process;
        process.start(bin("UninstallGlintra3"), {"--answer=" + answer});
        if (!process.waitForFinished(60000))
            return {"<timed out>"};
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
        if (process.exitCode() != expectedExit)
            return {"<exit " + QString::number(process.exitCode()) + ">", QString::fromUtf8(process.readAllStandardError())};
        return lines.mid(0, lines.size() - 1);
    }

    QStringList installedFiles() const
    {
        QStringList files{bin("Glintra3"), bin("glintra3-cli"), prefix + "/libexec/glintra3/glintra3-edb-reader", shared("glintra3/Glintra3.html"),
                          shared("icons/hicolor/scalable/apps/glintra3.svg")};
        for (const QString &lang : kLanguages)
            files << shared("glintra3/lang/" + lang);
        for (const QString &entry : kMenuEntries)
            files << menu() + "/" + entry;
        for (const QString &file : kDocumentFiles)
            files << shared(file);
        return files;
    }
    QStringList viewerFiles() const { return {desktopLink(), quickLaunchLink(), mimePackage(), openEntry()}; }

    void setDataHome(const QString &folder)
    {
        data = folder;
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    }

private slots:
    void initTestCase() { systemTemp = QDir::tempPath(); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>(systemTemp + "/uninstall_test-XXXXXX");
        QVERIFY(dir->isValid());
        prefix = dir->filePath("prefix");
        home = dir->filePath("home");
        settings = home + "/.config/Corvane/Glintra3";
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
        QVERIFY(QDir().mkpath(dir->filePath("tmp")) && QDir().mkpath(dir->filePath("dpkg/info")));
        qputenv("TMPDIR", QFile::encodeName(dir->filePath("tmp")));
        qputenv("DPKG_ADMINDIR", QFile::encodeName(dir->filePath("dpkg")));
        // The user's data folder is the prefix's, as for `make install PREFIX=~/.local`: the
        // menu folder installed there is the one the uninstaller looks in.
        setDataHome(prefix + "/share");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(GLINTRA_CMAKE), {"--install", GLINTRA_BUILD_DIR, "--prefix", prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        for (const QString &file : installedFiles())
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QVERIFY(QFileInfo(bin("UninstallGlintra3")).isExecutable());
    }

    // The uninstaller's own reading of the settings files against the viewer's writing of them:
    // what it removes is gone, everything else reads back as it was written.
    void ownSettingsAccessMatchesTheViewers()
    {
        const QString folder = dir->filePath("store");
        SettingsStore store(folder);
        const struct {
            const char *key, *name, *value;
        } kept[] = {
            {"Software\\Corvane\\Other", "Quote", "a \"quoted\" \\ text\nwith a break"},
            {"Software\\Corvane\\100%\\x", "", "per cent in the key"},
            {"Software\\Corvane\\Glintra3 Beta", "Name", "a sibling whose name starts alike"},
        };
        for (const auto &k : kept)
            QVERIFY(store.writeString(Hive::HKCU, k.key, k.name, k.value));
        QVERIFY(store.writeString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Language", "DEU"));
        QVERIFY(store.writeString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Window", "Geometry", "x"));
        QVERIFY(store.writeString(Hive::HKCR, "\\.db", QString(), "Glin\"tra3"));

        uninstall::HiveFile user(store.hiveFile(Hive::HKCU));
        QVERIFY(user.keyExists("software\\corvane\\GLINTRA3\\sys"));
        QVERIFY(user.keyExists("Software\\Corvane\\100%\\x"));
        QVERIFY(user.deleteKey("Software\\Corvane\\Glintra3"));
        QVERIFY(!user.deleteKey("Software\\Corvane\\Glintra3"));
        QVERIFY(user.save());
        QCOMPARE(uninstall::HiveFile(store.hiveFile(Hive::HKCR)).defaultValue("\\.DB"), QStringLiteral("Glin\"tra3"));

        QVERIFY(!store.keyExists(Hive::HKCU, "Software\\Corvane\\Glintra3"));
        for (const auto &k : kept)
            QCOMPARE(store.readString(Hive::HKCU, k.key, k.name).value_or("<none>"), QString::fromUtf8(k.value));
        // A link at the file's place is never written through.
        const QString elsewhere = dir->filePath("elsewhere.ini");
        QVERIFY(QFile::copy(store.hiveFile(Hive::HKCU), elsewhere));
        QVERIFY(QFile::remove(store.hiveFile(Hive::HKCU)));
        QVERIFY(QFile::link(elsewhere, store.hiveFile(Hive::HKCU)));
        uninstall::HiveFile linked(store.hiveFile(Hive::HKCU));
        QVERIFY(!linked.keyExists("Software\\Corvane\\Other"));
        QCOMPARE(contentOf(elsewhere), contentOf(store.hiveFile(Hive::HKCU)));
    }

    // A settings file holding only what the viewer wrote goes once its keys are removed;
    // anything else in it keeps it.
    void emptiedSettingsFile_data()
    {
        QTest::addColumn<QString>("otherKey");
        QTest::addColumn<bool>("empty");
        QTest::newRow("only the viewer's keys") << QString() << true;
        QTest::newRow("a value of another program of the maker") << "Software\\Corvane\\Other" << false;
        QTest::newRow("an empty key of another program") << "Software\\Other" << false;
    }
    void emptiedSettingsFile()
    {
        QFETCH(QString, otherKey);
        QFETCH(bool, empty);
        SettingsStore store(dir->filePath("store"));
        QVERIFY(store.writeString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Language", "DEU"));
        if (otherKey.contains("Corvane"))
            QVERIFY(store.writeString(Hive::HKCU, otherKey, "Kept", "yes"));
        else if (!otherKey.isEmpty())
            QVERIFY(store.createKey(Hive::HKCU, otherKey));
        uninstall::HiveFile user(store.hiveFile(Hive::HKCU));
        const QStringList above = {"Software", "Software\\Corvane"};
        QVERIFY(!user.isEmptyBut(above));
        QVERIFY(user.deleteKey("Software\\Corvane\\Glintra3"));
        QVERIFY(user.save());
        QCOMPARE(uninstall::HiveFile(store.hiveFile(Hive::HKCU)).isEmptyBut(above), empty);
        // A link at the file's place is none of the viewer's writing, even to an empty file.
        QVERIFY(QFile::rename(store.hiveFile(Hive::HKCU), dir->filePath("elsewhere.ini")));
        QVERIFY(QFile::link(dir->filePath("elsewhere.ini"), store.hiveFile(Hive::HKCU)));
        QVERIFY(!uninstall::HiveFile(store.hiveFile(Hive::HKCU)).isEmptyBut(above));
    }

    void removesEverythingTwice()
    {
        runViewer();
        SettingsStore store(settings);
        QCOMPARE(store.readString(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys", "Language").value_or(""), QStringLiteral("DEU"));
        QCOMPARE(store.readString(Hive::HKCR, "\\.db", QString()).value_or(""), QStringLiteral("Glintra3"));
        QVERIFY(store.keyExists(Hive::HKCR, "\\Glintra3\\shell\\open\\command"));
        for (const QString &file : viewerFiles())
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));

        QCOMPARE(runUninstaller("yes", 0), kProgress);
        for (const QString &file : installedFiles() + viewerFiles())
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        // The settings files it emptied, the MIME database of the viewer's type alone, and
        // the folders they leave empty go too.
        for (const QString &folder : {menu(), shared("glintra3"), home + "/.config/Corvane", data + "/mime",
                                       prefix + "/libexec/glintra3", shared("man"), shared("doc")})
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        QVERIFY(QFileInfo(home + "/.config").isDir());
        QVERIFY(QFileInfo(data + "/applications/Corvane").isDir()); // the maker's folder stays
        QVERIFY(QFileInfo(bin("UninstallGlintra3")).isFile());

        // Everything is gone already; it says so all the same.
        QCOMPARE(runUninstaller("yes", 0), kProgress);
    }

    void keepsWhatIsNotItsOwn()
    {
        runViewer();
        SettingsStore store(settings);
        // ".db" taken by another program since, another program's settings beside the viewer's,
        // language files of other programs in the shared program folder, a file of the user's
        // in the menu folder, another MIME type of the user's; the language folder swapped for a
        // link to a folder elsewhere.
        QVERIFY(store.writeString(Hive::HKCR, "\\.db", QString(), "OtherApp"));
        QVERIFY(store.writeString(Hive::HKCU, "Software\\Corvane\\Other", "Kept", "yes"));
        const QStringList foreign = {bin("other-program.lang"), bin("OTHER.LANG"), bin("DEU.lang"), bin("ENU.lang"),
                                     menu() + "/Notes.desktop", settings + "/notes.txt"};
        for (const QString &file : foreign)
            writeFile(file, "mine");
        const QString otherType = data + "/mime/packages/other-program.xml";
        writeFile(otherType, "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
                             "<mime-type type=\"application/x-other-program\"><glob pattern=\"*.other\"/></mime-type></mime-info>\n");
        const QString elsewhere = dir->filePath("elsewhere");
        writeFile(elsewhere + "/DEU.lang", "foreign");
        QVERIFY(QDir(shared("glintra3/lang")).removeRecursively());
        QVERIFY(QFile::link(elsewhere, shared("glintra3/lang")));

        QCOMPARE(runUninstaller("no", 1), QStringList());
        QVERIFY(QFileInfo(bin("Glintra3")).isFile());
        QVERIFY(store.keyExists(Hive::HKCU, "Software\\Corvane\\Glintra3\\Sys"));

        for (int run = 0; run < 2; ++run) {
            QCOMPARE(runUninstaller("yes", 0), kProgress);
            QCOMPARE(store.readString(Hive::HKCR, "\\.db", QString()).value_or(""), QStringLiteral("OtherApp"));
            QVERIFY(!store.keyExists(Hive::HKCR, "\\Glintra3"));
            QVERIFY(!store.keyExists(Hive::HKCU, "Software\\Corvane\\Glintra3"));
            QCOMPARE(store.readString(Hive::HKCU, "Software\\Corvane\\Other", "Kept").value_or(""), QStringLiteral("yes"));
            for (const QString &file : foreign)
                QVERIFY2(contentOf(file) == "mine", qPrintable(file));
            QCOMPARE(QDir(menu()).entryList(QDir::Files), QStringList({"Notes.desktop"}));
            QCOMPARE(contentOf(elsewhere + "/DEU.lang"), QByteArray("foreign"));
            QVERIFY(QFileInfo(shared("glintra3/lang")).isSymLink());
            QVERIFY(!QFileInfo::exists(bin("Glintra3")) && !QFileInfo::exists(desktopLink()));
            // The MIME database is built again from what is left: the other type, not the viewer's.
            QVERIFY(QFileInfo(otherType).isFile());
            QVERIFY(!QFileInfo::exists(mimePackage()) && !QFileInfo::exists(data + "/mime/application/x-glintra3-thumbnail-cache.xml"));
            QVERIFY(!contentOf(data + "/mime/globs2").contains("glintra3"));
        }
    }

    // Installed by the package manager (dpkg lists the uninstaller among the package's files):
    // the programs, the language files, the guide and the menu stay for `apt remove`, and only
    // the user's own parts go; the last line says so.
    void leavesAPackageToThePackageManager()
    {
        setDataHome(home + "/.local/share");
        QStringList listed = {"/.", prefix, prefix + "/bin", bin("UninstallGlintra3")};
        listed += installedFiles();
        writeFile(dir->filePath("dpkg/info/glintra3.list"), listed.join('\n').toUtf8() + '\n');
        runViewer();
        for (const QString &file : viewerFiles())
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QStringList expected = kProgress;
        expected.last() = kPackageDone;

        for (int run = 0; run < 2; ++run) {
            QCOMPARE(runUninstaller("yes", 0), expected);
            for (const QString &file : installedFiles())
                QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
            for (const QString &gone : viewerFiles() + QStringList{home + "/.config/Corvane", data + "/mime", data + "/applications"})
                QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
            QVERIFY(QFileInfo(data).isDir() && QFileInfo(home + "/Desktop").isDir());
        }
    }

    // What makes an installation the package manager's: its prefix, or dpkg's list of the
    // package naming the very file that runs (also through a linked folder, as /bin names /usr/bin).
    void packageDetection_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("listedFile");
        QTest::addColumn<bool>("packaged");
        QTest::newRow("installed under /usr") << "/usr/bin" << "" << "" << true;
        QTest::newRow("under /usr/local, no list") << "/usr/local/bin" << "" << "" << false;
        QTest::newRow("own prefix, no list") << "$prefix/bin" << "" << "" << false;
        QTest::newRow("listed") << "$prefix/bin" << "glintra3.list" << "$prefix/bin/UninstallGlintra3" << true;
        QTest::newRow("listed, of one architecture") << "$prefix/bin" << "glintra3:amd64.list" << "$prefix/bin/UninstallGlintra3" << true;
        QTest::newRow("listed through a linked folder") << "$prefix/bin" << "glintra3.list" << "$dir/linked/UninstallGlintra3" << true;
        QTest::newRow("another file of that name listed") << "$prefix/bin" << "glintra3.list" << "$dir/copy/UninstallGlintra3" << false;
        QTest::newRow("listed for another package") << "$prefix/bin" << "other.list" << "$prefix/bin/UninstallGlintra3" << false;
    }
    void packageDetection()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, listName);
        QFETCH(QString, listedFile);
        QFETCH(bool, packaged);
        QVERIFY(QFile::link(prefix + "/bin", dir->filePath("linked")));
        QVERIFY(QDir().mkpath(dir->filePath("copy")));
        QVERIFY(QFile::copy(bin("UninstallGlintra3"), dir->filePath("copy/UninstallGlintra3")));
        const auto expand = [&](QString text) { return text.replace("$prefix", prefix).replace("$dir", dir->path()); };
        if (!listName.isEmpty())
            writeFile(dir->filePath("dpkg/info/" + listName), "/.\n" + QFile::encodeName(expand(listedFile)) + '\n');
        uninstall::Places places;
        places.programFolder = expand(programFolder);
        places.programFile = places.programFolder + "/UninstallGlintra3";
        places.packageLists = dir->filePath("dpkg/info");
        QCOMPARE(uninstall::installedByPackageManager(places), packaged);
    }
};

QTEST_MAIN(UninstallTest)
#include "uninstall_test.moc"
