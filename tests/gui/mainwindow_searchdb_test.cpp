// Reading a Windows Search database in the window under the offscreen platform: the read runs
// off the window's thread, so the window's events go on while it lasts; a slow read shows a
// progress dialog whose Cancel ends it; hostile databases are refused with one message, quickly.

#include "action_table.h"
#include "cache_writer.h"
#include "mainwindow.h"
#include "search_db_writer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

struct Dialogs : DialogHost {
    QStringList messages;
    QString fileToOpen;
    MessageAnswer message(QWidget *, const QString &, const QString &text, MessageIcon, MessageButtons) override
    {
        messages << text;
        return MessageAnswer::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, const QList<FileFilter> &, bool) override
    {
        return fileToOpen;
    }
};

} // namespace

class MainWindowSearchDbTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString cache;

    std::unique_ptr<MainWindow> makeWindow(Dialogs &dialogs, const QString &settings,
                                       std::function<SearchIndexLoad(const QString &, const SearchLoadControl &)> reader = {})
    {
        WindowOptions options;
        options.settingsFolder = dir.filePath(settings);
        options.dialogs = &dialogs;
        options.arguments = {cache};
        options.searchIndexReader = std::move(reader);
        auto w = std::make_unique<MainWindow>(options);
        w->resize(1000, 700);
        w->show();
        return w;
    }
    int columns(MainWindow &w) { return w.findChild<QTableView *>("thumbnailList")->model()->columnCount(); }

private slots:
    void initTestCase()
    {
        QVERIFY(fx::writeCacheSet(dir.filePath("set"), fx::CacheSet{}));
        cache = dir.filePath("set/thumbcache_256.db");
    }

    // A read that lasts until it is cancelled: while it runs, a timer of the window's thread
    // keeps firing and the window repaints; the progress dialog shows the database and its
    // Cancel button ends the read, after which the rows stay unnamed and no message shows.
    void slowReadKeepsTheWindowAnsweringAndCancels()
    {
        std::atomic<bool> readerSawCancel{false};
        std::atomic<bool> onMainThread{false};
        Dialogs dialogs;
        auto w = makeWindow(dialogs, "slow", [&](const QString &, const SearchLoadControl &control) {
            onMainThread = QThread::currentThread() == qApp->thread();
            QElapsedTimer guard;
            guard.start();
            while (!control.stop() && guard.elapsed() < 20000) {
                control.report(guard.elapsed(), 0);
                QThread::msleep(5);
            }
            readerSawCancel = control.stop();
            return SearchIndexLoad{nullptr, searchLoadCancelledText(), true};
        });
        QCOMPARE(columns(*w), 3);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        int ticksWhileReading = -1;
        bool dialogShown = false;
        QString label;
        QTimer::singleShot(1000, [&] {
            ticksWhileReading = ticks;
            auto *dialog = w->findChild<QProgressDialog *>("searchDatabaseProgress");
            if (!dialog)
                return;
            dialogShown = dialog->isVisible();
            label = dialog->labelText();
            if (auto *cancel = dialog->findChild<QPushButton *>())
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        dialogs.fileToOpen = dir.filePath("set/Windows.db");
        QElapsedTimer clock;
        clock.start();
        w->action(ActionId::SearchDatabase)->trigger();
        QVERIFY2(clock.elapsed() < 10000, "Cancel did not end the read");
        QVERIFY(!onMainThread);
        QVERIFY2(ticksWhileReading > 30, qPrintable(QString::number(ticksWhileReading)));
        QVERIFY(dialogShown);
        QVERIFY(label.endsWith("Windows.db"));
        QVERIFY(readerSawCancel);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join('\n')));
        QCOMPARE(columns(*w), 3);
    }

    // The hostile databases through the library's reader: one message each, within seconds,
    // and the list as it was; a good database after them still names the rows.
    void hostileDatabasesAreRefusedQuickly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("recursive view") << int(fx::HostileSearchDb::RecursiveView);
        QTest::newRow("zeroblob view") << int(fx::HostileSearchDb::ZeroblobView);
        QTest::newRow("generated column") << int(fx::HostileSearchDb::GeneratedColumn);
    }
    void hostileDatabasesAreRefusedQuickly()
    {
        QFETCH(int, kind);
        const QString db = dir.filePath(QStringLiteral("hostile-%1.db").arg(kind));
        QVERIFY(fx::writeHostileWindowsDb(db, fx::HostileSearchDb(kind)));
        Dialogs dialogs;
        auto w = makeWindow(dialogs, QStringLiteral("hostile-%1").arg(kind));
        dialogs.fileToOpen = db;
        QElapsedTimer clock;
        clock.start();
        w->action(ActionId::SearchDatabase)->trigger();
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].startsWith(db + " : not a Windows Search database: "), qPrintable(dialogs.messages[0]));
        QVERIFY(!dialogs.messages[0].contains('\n'));
        QCOMPARE(columns(*w), 3);

        const QString good = dir.filePath("set/Windows.db");
        QVERIFY(fx::writeWindowsDb(good, fx::searchRowsForSet()));
        dialogs.fileToOpen = good;
        w->action(ActionId::SearchDatabase)->trigger();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(columns(*w), 4);
    }
};

QTEST_MAIN(MainWindowSearchDbTest)
#include "mainwindow_searchdb_test.moc"
