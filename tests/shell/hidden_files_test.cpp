/*
 * Checks how the choice to show hidden files is offered, changed and read at start, and how the
 * menu's check mark goes with it. Explorer gives each test a settings store in a temporary folder,
 * with values that can be set, left absent or made unreadable. The tests then compare the menu,
 * the stored values and, where nothing may be written, the bytes of the settings file. A Hidden
 * value of 1 means shown and 2 means not shown.
 */
#include "shell/hidden_files.h"

#include "i18n/ui_texts.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

const QString kAdvanced = settings::kExplorerAdvancedKey.toString();

// dir comes before store because the store's path is taken from it during initialization.
struct Explorer {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("Glintra3"))};

    // -1 leaves a value absent; -2 stores it as text, which cannot be read as a number.
    void set(int hidden, int superHidden)
    {
        const std::pair<const char *, int> values[] = {{"Hidden", hidden}, {"ShowSuperHidden", superHidden}};
        for (const auto &[name, v] : values) {
            if (v == -2) {
                // ASSERT macros return from the enclosing function, which must therefore be void.
                // A failure here ends set but not the test that called it.
                ASSERT_TRUE(store.writeString(Hive::HKCU, kAdvanced, QString::fromLatin1(name), QStringLiteral("1")));
            } else if (v >= 0) {
                ASSERT_TRUE(store.writeInt(Hive::HKCU, kAdvanced, QString::fromLatin1(name), v));
            }
        }
    }
    // The marker for an absent file lets a before and after comparison notice a file that was
    // newly created, even an empty one.
    QByteArray file() const
    {
        QFile f(store.hiveFile(Hive::HKCU));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Empty when no number can be read, so the result compares directly with the empty optionals
    // in the tables.
    std::optional<int> value(const char *name) const { return store.readInt(Hive::HKCU, kAdvanced, QString::fromLatin1(name)); }
};

} // namespace

TEST(HiddenFiles, OfferAsksOnlyWhileHiddenFilesAreNotShown)
{
    struct Case {
        const char *what;
        int hidden;
        bool answer;
        bool asked;
        bool written;
        HiddenFilesAction checked;
    } cases[] = {
        {"fresh store, No", -1, false, true, false, HiddenFilesAction::NoShow},
        {"not shown, No", 2, false, true, false, HiddenFilesAction::NoShow},
        {"not shown, Yes", 2, true, true, true, HiddenFilesAction::Show},
        {"fresh store, Yes", -1, true, true, true, HiddenFilesAction::Show},
        {"already shown", 1, true, false, false, HiddenFilesAction::Show},
    };
    UiTexts texts;
    for (const Case &c : cases) {
        Explorer e;
        e.set(c.hidden, -1);
        // Read after set, so that only the offer's own writes can make a difference. After a No
        // the bytes must be the same, and a file that was absent must still be absent.
        const QByteArray before = e.file();
        QStringList questions;
        HiddenFilesMenu menu;
        menu.checked = c.hidden == 1 ? HiddenFilesAction::NoShow : HiddenFilesAction::Show; // the offer must set it
        const QString failure = OfferShowHiddenFiles(e.store, texts, [&](const QString &q) { questions << q; return c.answer; }, menu);
        EXPECT_TRUE(failure.isEmpty()) << c.what;
        // The whole list is compared, so asking twice fails as well as asking wrongly.
        EXPECT_EQ(questions, c.asked ? QStringList{QStringLiteral("Show hidden files and folders?")} : QStringList()) << c.what;
        EXPECT_EQ(menu.checked, c.checked) << c.what;
        if (c.written) {
            // One Yes writes three values, not only Hidden; extensions and the second group of
            // hidden files are switched along with it.
            EXPECT_EQ(e.value("Hidden"), 1) << c.what;
            EXPECT_EQ(e.value("HideFileExt"), 0) << c.what;
            EXPECT_EQ(e.value("ShowSuperHidden"), 1) << c.what;
        } else {
            EXPECT_EQ(e.file(), before) << c.what;
        }
    }
}

TEST(HiddenFiles, OfferLeavesTheMenuAloneWhenHiddenCannotBeRead)
{
    Explorer e;
    e.set(-2, -1);
    HiddenFilesMenu menu;
    menu.checked = HiddenFilesAction::Show;
    bool asked = false;
    // The lambda assigns and returns in one step: it records that the question was asked and
    // answers Yes. The empty result means an unreadable Hidden does not count as a failure.
    EXPECT_TRUE(OfferShowHiddenFiles(e.store, UiTexts(), [&](const QString &) { return asked = true; }, menu).isEmpty());
    EXPECT_FALSE(asked);
    EXPECT_EQ(menu.checked, HiddenFilesAction::Show);
}

TEST(HiddenFiles, ChoosingAnOptionWritesItsValuesChoosingTheCheckedOneNothing)
{
    struct Case {
        const char *what;
        HiddenFilesAction checkedBefore;
        int tag;
        // Both directions write 0 to HideFileExt; only the other two values differ between show
        // and hide.
        std::optional<int> hidden, hideExt, superHidden; // nothing: not written
        HiddenFilesAction checkedAfter;
    } cases[] = {
        {"show", HiddenFilesAction::NoShow, 1, 1, 0, 1, HiddenFilesAction::Show},
        {"hide", HiddenFilesAction::Show, 2, 2, 0, 0, HiddenFilesAction::NoShow},
        {"show while shown", HiddenFilesAction::Show, 1, {}, {}, {}, HiddenFilesAction::Show},
        {"hide while hidden", HiddenFilesAction::NoShow, 2, {}, {}, {}, HiddenFilesAction::NoShow},
        {"unknown tag", HiddenFilesAction::NoShow, 3, {}, {}, {}, HiddenFilesAction::NoShow},
    };
    for (const Case &c : cases) {
        Explorer e;
        HiddenFilesMenu menu;
        // The store is fresh in every case, so the check mark alone decides whether an option is
        // already chosen. With the mark on Show, tag 1 writes nothing although the store holds no
        // Hidden value.
        menu.checked = c.checkedBefore;
        EXPECT_TRUE(SetShowHiddenFiles(e.store, c.tag, menu).isEmpty()) << c.what;
        EXPECT_EQ(menu.checked, c.checkedAfter) << c.what;
        EXPECT_EQ(e.value("Hidden"), c.hidden) << c.what;
        EXPECT_EQ(e.value("HideFileExt"), c.hideExt) << c.what;
        EXPECT_EQ(e.value("ShowSuperHidden"), c.superHidden) << c.what;
        // This reads the store and not the menu. In the case "show while shown" the mark is on
        // Show, yet false is expected because Hidden was never written; an empty optional does not
        // equal 1.
        EXPECT_EQ(fileDialogsShowHidden(e.store), c.hidden == 1) << c.what;
    }
}

TEST(HiddenFiles, StateAtStartNeedsBothValuesForShow)
{
    struct Case {
        int hidden, superHidden;
        bool visible;
        HiddenFilesAction checked;
    } cases[] = {
        {-1, -1, true, HiddenFilesAction::NoShow},
        {1, 1, true, HiddenFilesAction::Show},
        {1, 0, true, HiddenFilesAction::NoShow},
        {1, -1, true, HiddenFilesAction::NoShow},
        {-2, 1, false, HiddenFilesAction::NoShow},
        {1, -2, false, HiddenFilesAction::NoShow},
    };
    for (const Case &c : cases) {
        Explorer e;
        // An absent value and an unreadable one are told apart: Hidden 1 without ShowSuperHidden
        // keeps the menu visible with the mark on NoShow, while text in either value hides the
        // menu.
        e.set(c.hidden, c.superHidden);
        const HiddenFilesMenu menu = ReadShowHiddenFilesState(e.store);
        EXPECT_EQ(menu.visible, c.visible) << c.hidden << ' ' << c.superHidden;
        EXPECT_EQ(menu.checked, c.checked) << c.hidden << ' ' << c.superHidden;
    }
}

TEST(HiddenFiles, AFailedWriteIsReportedAndTheCheckMarkStays)
{
    Explorer e;
    // The store's folder has to exist before a link can be placed in it.
    ASSERT_TRUE(QDir().mkpath(e.store.folder()));
    // A link in place of the settings file makes the write fail. Its target does not exist, so the
    // last check can show that nothing was created through the link.
    ASSERT_TRUE(QFile::link(e.dir.filePath(QStringLiteral("elsewhere.ini")), e.store.hiveFile(Hive::HKCU)));
    HiddenFilesMenu menu;
    const QString failure = OfferShowHiddenFiles(e.store, UiTexts(), [](const QString &) { return true; }, menu);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("SettingsError: "))) << failure.toStdString();
    // The answer was Yes, which ends on Show when the write succeeds; after a failure the mark
    // must not claim a state that was not stored.
    EXPECT_EQ(menu.checked, HiddenFilesAction::NoShow);
    EXPECT_FALSE(QFile::exists(e.dir.filePath(QStringLiteral("elsewhere.ini"))));
}
