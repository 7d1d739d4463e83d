// The window's folder search and found-files list under the offscreen platform: the search of a
// generated tree, the second search that adds nothing, sorting, opening, shredding, and the
// offer to shred temporary files at close. Dialogs are answered through the dialog host.

#include "action_table.h"
#include "mainwindow.h"
#include "picture_widgets.h"
#include "carve_writer.h"
#include "search_tree.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <unistd.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

struct FolderDialogs : DialogHost {
    QStringList messages;
    QList<MessageAnswer> answers; // in order; No to questions when none is left
    QString folder;
    MessageAnswer message(QWidget *, const QString &, const QString &text, MessageIcon, MessageButtons buttons) override
    {
        messages << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return folder; }
};

} // namespace

class MainWindowSearchTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    fx::SearchTree tree;
    int treeRows = 0;

    std::unique_ptr<MainWindow> makeWindow(FolderDialogs &dialogs)
    {
        WindowOptions options;
        options.settingsFolder = dir.filePath("settings");
        options.dialogs = &dialogs;
        auto w = std::make_unique<MainWindow>(options);
        w->resize(1000, 700);
        w->show();
        return w;
    }
    QAbstractItemModel *found(MainWindow &w) { return w.findChild<QTreeView *>("foundFilesList")->model(); }
    QStringList column(MainWindow &w, int c)
    {
        QStringList cells;
        for (int r = 0; r < found(w)->rowCount(); ++r)
            cells << found(w)->index(r, c).data().toString();
        return cells;
    }
    void search(MainWindow &w, FolderDialogs &dialogs, const QString &root)
    {
        dialogs.folder = root;
        w.action(ActionId::SearchAll)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.searchRunning(), 20000);
    }

private slots:
    void initTestCase()
    {
        QDir(dir.path()).mkpath("tree");
        tree = fx::writeSearchTree(dir.filePath("tree"));
        // Six cache files and the two deleted ones; root lists the locked folder's too.
        treeRows = 8 + (::geteuid() == 0 ? 1 : 0);
    }
    void cleanupTestCase() { fx::restoreSearchTree(tree); }

    // The search fills the list on the main thread, shows the panel, selects and opens row 0,
    // and reports the root, the count and the time; a second search that keeps the list adds
    // nothing and opens nothing new.
    void searchTwiceAddsNothing()
    {
        FolderDialogs dialogs;
        auto w = makeWindow(dialogs);
        auto *panel = w->findChild<HeaderPanel *>("foundFilesPanel");
        QVERIFY(!panel->isVisible());
        search(*w, dialogs, dir.filePath("tree"));
        QCOMPARE(found(*w)->rowCount(), treeRows);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->caption().startsWith(QString("Root: %1. Thumbs.db files: %2. Time: ").arg(dir.filePath("tree")).arg(treeRows)));
        QCOMPARE(w->foundCurrentRow(), 0);
        QCOMPARE(w->state().documentPath, w->state().found.row(0).fullPath);
        QVERIFY(w->action(ActionId::Open)->isEnabled());
        QVERIFY(w->action(ActionId::ShredSelected)->isVisible());
        if (::geteuid() != 0)
            QVERIFY(dialogs.messages.contains("Do you want to see error details?"));

        w->findChild<QTreeView *>("foundFilesList")->setCurrentIndex(found(*w)->index(3, 0));
        const QString current = w->state().documentPath;
        dialogs.messages.clear();
        dialogs.answers = {MessageAnswer::No}; // "Clear list?": keep it
        search(*w, dialogs, dir.filePath("tree"));
        QCOMPARE(dialogs.messages.value(0), QString("Clear list?"));
        QCOMPARE(found(*w)->rowCount(), treeRows);
        QCOMPARE(w->foundCurrentRow(), 3);
        QCOMPARE(w->state().documentPath, current);
    }

    // After a search its commands are back, the columns share the list's width as the window's
    // resize step shares it with no caption or date cut, and Clear list takes the sort arrow
    // away. A carve that found nothing joins the list of files; one that found images does.
    void foundListAfterASearch()
    {
        FolderDialogs dialogs;
        auto w = makeWindow(dialogs);
        search(*w, dialogs, dir.filePath("tree"));
        for (ActionId id : {ActionId::Open, ActionId::SearchAll, ActionId::BruteForce})
            QVERIFY2(w->action(id)->isEnabled(), w->action(id)->objectName().toLatin1());
        QCOMPARE(w->action(ActionId::ExtractNew)->isEnabled(), !w->state().list.isEmpty());
        auto *list = w->findChild<QTreeView *>("foundFilesList");
        const QAbstractItemView *view = list; // sizeHintForColumn is public there
        for (const QSize size : {QSize(1000, 700), QSize(1500, 800), QSize(800, 600)}) {
            w->resize(size);
            QTRY_COMPARE(w->size(), size);
            const int a = list->contentsRect().width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
            const double shares[] = {0.2, 0.1, 0.2};
            for (int c = 0; c < 3; ++c) {
                QVERIFY(list->columnWidth(c) >= int(a * shares[c]));
                QVERIFY(list->columnWidth(c) <= std::max(int(a * shares[c]), std::max(list->header()->sectionSizeHint(c), c == 0 ? 0 : view->sizeHintForColumn(c))));
            }
            for (int c = 0; c < 4; ++c)
                QVERIFY2(list->columnWidth(c) >= list->header()->sectionSizeHint(c), qPrintable(QString::number(c)));
            QVERIFY(list->columnWidth(2) >= view->sizeHintForColumn(2));
        }

        w->onFoundColumnClicked(1);
        QVERIFY(list->header()->isSortIndicatorShown());
        dialogs.answers = {MessageAnswer::Yes}; // "Clear list?"
        search(*w, dialogs, dir.filePath("tree"));
        QCOMPARE(found(*w)->rowCount(), treeRows);
        QVERIFY(!list->header()->isSortIndicatorShown());

        const QString nothing = dir.filePath("nothing.bin"), images = dir.filePath("images.bin");
        for (const auto &[path, bytes] : {std::pair{nothing, QByteArray(4096, 'x')},
                                          std::pair{images, fx::carvingFile(20000, {{100, fx::jfifImage(16, 16, 1)}})}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        w->carveDocument(nothing);
        QCOMPARE(w->state().found.find(nothing), -1);
        QCOMPARE(found(*w)->rowCount(), treeRows);
        w->carveDocument(images);
        QVERIFY(w->state().found.find(images) >= 0);
        QVERIFY(w->findChild<HeaderPanel *>("foundFilesPanel")->caption().endsWith(QString(": %1").arg(treeRows + 1)));
    }

    // Sorting by size puts 9 before 10; a second click reverses; the selected row stays selected.
    void sortingBySizeKeepsTheSelection()
    {
        FolderDialogs dialogs;
        auto w = makeWindow(dialogs);
        search(*w, dialogs, dir.filePath("tree"));
        auto *list = w->findChild<QTreeView *>("foundFilesList");
        const QString selected = found(*w)->index(2, 3).data().toString() + found(*w)->index(2, 0).data().toString();
        list->setCurrentIndex(found(*w)->index(2, 0));
        w->onFoundColumnClicked(1);
        QStringList sizes = column(*w, 1);
        QVERIFY(sizes.indexOf("9") < sizes.indexOf("10"));
        QVERIFY(sizes.indexOf("10") < sizes.indexOf("1000"));
        const int row = w->foundCurrentRow();
        QCOMPARE(found(*w)->index(row, 3).data().toString() + found(*w)->index(row, 0).data().toString(), selected);
        w->onFoundColumnClicked(1);
        std::reverse(sizes.begin(), sizes.end());
        QCOMPARE(column(*w, 1), sizes);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Shredding the open document asks first, removes its row and empties the thumbnail list.
    void shreddingTheOpenDocumentResetsTheView()
    {
        QTemporaryDir own;
        QDir(own.path()).mkpath("t");
        fx::SearchTree copy = fx::writeSearchTree(own.filePath("t"));
        FolderDialogs dialogs;
        auto w = makeWindow(dialogs);
        search(*w, dialogs, own.filePath("t"));
        const QString document = copy.cacheFiles.first(); // a/Thumbs.db, a real one
        const int row = w->state().found.find(document);
        QVERIFY(row >= 0);
        w->findChild<QTreeView *>("foundFilesList")->setCurrentIndex(found(*w)->index(row, 0));
        w->action(ActionId::ShowThumb)->trigger();
        QCOMPARE(w->state().documentPath, document);
        QVERIFY(w->findChild<QTableView *>("thumbnailList")->model()->rowCount() > 0);
        dialogs.messages.clear();
        dialogs.answers = {MessageAnswer::Yes};
        w->action(ActionId::ShredSelected)->trigger();
        QCOMPARE(dialogs.messages.value(0), "Confirm File Shred\n\n" + document);
        QCOMPARE(dialogs.messages.value(1), QString("Operation complete"));
        QVERIFY(!QFileInfo::exists(document));
        QCOMPARE(w->state().found.find(document), -1);
        QCOMPARE(found(*w)->rowCount(), w->state().found.rowCount());
        QCOMPARE(w->findChild<QTableView *>("thumbnailList")->model()->rowCount(), 0);
        // The counts follow the row taken out.
        const QString left = QString::number(w->state().found.rowCount());
        QVERIFY2(w->findChild<HeaderPanel *>("foundFilesPanel")->caption().contains(". Thumbs.db files: " + left + ". "),
                 qPrintable(w->findChild<HeaderPanel *>("foundFilesPanel")->caption()));
        QCOMPARE(w->findChild<QLabel *>("statusPanel3")->text(), "Found: " + left);
        fx::restoreSearchTree(copy);
    }

    // Closing asks to shred the temporary files only when some were written.
    void closingOffersToShredTemporaryFiles()
    {
        for (bool written : {false, true}) {
            FolderDialogs dialogs;
            auto w = makeWindow(dialogs);
            const QString temporary = dir.filePath("x_thmb.jpg");
            QFile f(temporary);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
            f.close();
            if (written)
                w->state().temporaryFiles << temporary;
            dialogs.answers = {MessageAnswer::Yes};
            w->close();
            QCOMPARE(dialogs.messages.contains("Shred Temporary Files?"), written);
            QCOMPARE(QFileInfo::exists(temporary), !written);
            QFile::remove(temporary);
        }
    }
};

QTEST_MAIN(MainWindowSearchTest)
#include "mainwindow_search_test.moc"
