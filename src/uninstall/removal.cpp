#include "uninstall/removal.h"

#include "uninstall/uninstall_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uninstall {

namespace {

// A folder held open, so that every step inside it concerns the folder checked, whatever
// is renamed meanwhile; folders below are entered without following a link.
class Folder {
public:
    Folder() = default;
    explicit Folder(int fd) : fd_(fd) {}
    Folder(Folder &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Folder &operator=(Folder &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Folder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // The user's own folders (the desktop, the applications folder) may be links; they are
    // where the user keeps them.
    static Folder open(const QString &path)
    {
        if (path.isEmpty())
            return Folder();
        return Folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    Folder sub(const char *name) const
    {
        if (fd_ < 0)
            return Folder();
        return Folder(::openat(fd_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    // Only a plain file or a link of that name: a folder named so is not what was installed.
    void removeFile(const QString &name) const
    {
        const QByteArray native = QFile::encodeName(name);
        struct stat st {};
        if (fd_ >= 0 && ::fstatat(fd_, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlinkat(fd_, native.constData(), 0);
    }
    // Removed only when empty; anything foreign in it keeps it.
    void removeFolder(const char *name) const
    {
        if (fd_ >= 0)
            ::unlinkat(fd_, name, AT_REMOVEDIR);
    }
    QStringList names(const QString &suffix) const
    {
        QStringList found;
        const int copy = fd_ >= 0 ? ::dup(fd_) : -1;
        DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!dir) {
            if (copy >= 0)
                ::close(copy);
            return found;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
                found << name;
        }
        ::closedir(dir);
        return found;
    }

private:
    int fd_ = -1;
};

const QString kHkcuSettings = QStringLiteral("Software\\Corvane");
const QString kSysKey = QStringLiteral("Glintra3\\Sys");
const QString kProgramKey = QStringLiteral("Glintra3");
const char *const kClassKeys[] = {"\\Glintra3\\shell\\open\\command", "\\Glintra3\\shell\\open", "\\Glintra3\\shell",
                                  "\\Glintra3\\DefaultIcon", "\\Glintra3"};
const QString kShortcut = QStringLiteral("Glintra.desktop");
const char *const kMenuEntries[] = {"Glintra 3.desktop", "Uninstall Glintra 3.desktop", "Glintra 3 User`s Guide.desktop",
                                    "Read me file.desktop"};

void runTool(const QString &tool, const QString &folder)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty() || !QDir(folder).exists())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, {folder});
    if (!process.waitForFinished(10000))
        process.kill();
}

void removeSettings(const Places &places)
{
    HiveFile user(QDir(places.settingsFolder).filePath(QStringLiteral("HKCU.ini")));
    if (user.keyExists(kHkcuSettings)) {
        user.deleteKey(kHkcuSettings + QLatin1Char('\\') + kSysKey);
        user.deleteKey(kHkcuSettings + QLatin1Char('\\') + kProgramKey);
        user.save();
    }
}

// The classes-root keys go whenever the viewer's command is there: a ".db" since taken by
// another program keeps only its own key, never the viewer's class.
void removeAssociation(const Places &places)
{
    HiveFile classes(QDir(places.settingsFolder).filePath(QStringLiteral("HKCR.ini")));
    if (classes.keyExists(QLatin1String(kClassKeys[0]))) {
        if (classes.keyExists(QStringLiteral("\\.db")) && classes.defaultValue(QStringLiteral("\\.db")) == QLatin1String("Glintra3"))
            classes.deleteKey(QStringLiteral("\\.db"));
        for (const char *key : kClassKeys)
            classes.deleteKey(QLatin1String(key));
        classes.save();
    }
    const Folder data = Folder::open(places.dataHome);
    data.sub("mime").sub("packages").removeFile(QStringLiteral("glintra3-thumbnail-cache.xml"));
    data.sub("applications").removeFile(QStringLiteral("glintra3-thumbnail-cache.desktop"));
    runTool(QStringLiteral("update-mime-database"), QDir(places.dataHome).filePath(QStringLiteral("mime")));
    runTool(QStringLiteral("update-desktop-database"), QDir(places.dataHome).filePath(QStringLiteral("applications")));
}

} // namespace

Places Places::standard()
{
    Places p;
    p.programFolder = QCoreApplication::applicationDirPath();
    p.settingsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Corvane/Glintra3");
    p.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.programsFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    p.desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    p.quickLaunchFolder = p.programsFolder;
    return p;
}

void UnInstallGo(const Places &places, const ProgressHook &progress)
{
    removeSettings(places);
    removeAssociation(places);
    progress(10);

    // Installed, the data lies in <prefix>/share/glintra3; in a build, beside the programs.
    const Folder program = Folder::open(places.programFolder);
    const Folder prefix = program.sub("..");
    const Folder share = prefix.sub("share");
    const Folder data = share.sub("glintra3");
    const Folder lang = data.sub("lang");
    for (const Folder *folder : {&program, &lang}) {
        for (const QString &name : folder->names(QStringLiteral(".lang"))) {
            folder->removeFile(name);
            progress(-1);
        }
    }
    data.removeFolder("lang");
    // gdiplus.dll, ijl15.dll and readme.rtf have no counterpart here: passed over as missing.
    for (int step : {20, 30, 40, 45})
        progress(step);
    for (const Folder *folder : {&program, &data})
        for (const char *name : {"Glintra3.chm", "Glintra3.html"})
            folder->removeFile(QLatin1String(name));
    progress(55);
    progress(75); // Glintra3.pdf: none is installed
    program.removeFile(QStringLiteral("Glintra3"));
    program.removeFile(QStringLiteral("glintra3-cli"));
    // The Windows.edb reader lies in the prefix's folder for helper programs.
    const Folder helpers = prefix.sub("libexec");
    helpers.sub("glintra3").removeFile(QStringLiteral("glintra3-edb-reader"));
    helpers.removeFolder("glintra3");
    share.sub("icons").sub("hicolor").sub("scalable").sub("apps").removeFile(QStringLiteral("glintra3.svg"));
    share.removeFolder("glintra3");
    progress(90);

    // The menu entries lie in the installation's own applications folder, and in the user's
    // when the installation is the user's (PREFIX=~/.local): both are tried.
    const auto removeMenu = [](const Folder &applications) {
        const Folder corvane = applications.sub("Corvane");
        const Folder menu = corvane.sub("Glintra3");
        for (const char *entry : kMenuEntries)
            menu.removeFile(QString::fromUtf8(entry));
        corvane.removeFolder("Glintra3");
    };
    removeMenu(share.sub("applications"));
    // A folder that cannot be found ends the removal, as the steps after it need it too.
    if (places.programsFolder.isEmpty())
        return;
    removeMenu(Folder::open(places.programsFolder));
    progress(96);
    if (places.desktopFolder.isEmpty())
        return;
    Folder::open(places.desktopFolder).removeFile(kShortcut);
    progress(98);
    if (places.quickLaunchFolder.isEmpty())
        return;
    Folder::open(places.quickLaunchFolder).removeFile(kShortcut);
    progress(100);
}

} // namespace uninstall
