#include "uninstall/removal.h"

#include "uninstall/uninstall_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
    // Only a plain file of that name: for files the program writes itself, where a link
    // is none of its making.
    void removePlainFile(const char *name) const
    {
        struct stat st {};
        if (fd_ >= 0 && ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(fd_, name, 0);
    }
    bool holds(const char *name) const
    {
        struct stat st {};
        return fd_ >= 0 && ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // The start of a plain file of that name, never through a link; empty when there is none.
    QByteArray head(const char *name, qint64 limit) const
    {
        const int fd = fd_ >= 0 ? ::openat(fd_, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        if (fd < 0)
            return {};
        QByteArray bytes;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            bytes.resize(limit);
            const ssize_t got = ::read(fd, bytes.data(), size_t(limit));
            bytes.resize(got > 0 ? got : 0);
        }
        ::close(fd);
        return bytes;
    }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

const QString kHkcuSettings = QStringLiteral("Software\\Corvane");
const QString kSysKey = QStringLiteral("Glintra3\\Sys");
const QString kProgramKey = QStringLiteral("Glintra3");
const char *const kClassKeys[] = {"\\Glintra3\\shell\\open\\command", "\\Glintra3\\shell\\open", "\\Glintra3\\shell",
                                  "\\Glintra3\\DefaultIcon", "\\Glintra3"};
const QString kShortcut = QStringLiteral("Glintra.desktop");
// The entries an installation writes, and the names older installations gave them.
const char *const kMenuEntries[] = {"glintra3.desktop", "glintra3-uninstall.desktop", "glintra3-guide.desktop",
                                    "Glintra 3.desktop", "Uninstall Glintra 3.desktop", "Glintra 3 User`s Guide.desktop",
                                    "Read me file.desktop"};
// The user guide's pages and pictures, in <prefix>/share/glintra3/pages (the build names them).
const char *const kGuidePages[] = {GLINTRA_GUIDE_PAGES};
const char *const kManualPages[] = {"glintra3-cli.1.gz", "Glintra3.1.gz", "UninstallGlintra3.1.gz"};
const char *const kDocuments[] = {"README.md", "copyright", "changelog.gz"};
// The MIME type an installation puts in <prefix>/share/mime/packages.
const char *const kSystemMimePackage = "glintra3.xml";
// The language files an installation holds (the build names those of lang/), and ENU.lang:
// English is built in, but one put in the language folder shows in the menu. The folders
// may be shared with other programs: no pattern, only these names.
const char *const kLanguageFiles[] = {GLINTRA_SHIPPED_LANGUAGES "ENU.lang"};
const char *const kHiveFiles[] = {"HKCU.ini", "HKCR.ini"};
const char *const kMimePackage = "glintra3-thumbnail-cache.xml";
const char *const kMimeTypeFile = "x-glintra3-thumbnail-cache.xml";
const char *const kOpenEntry = "glintra3-thumbnail-cache.desktop";
// What update-mime-database makes of the packages folder; it describes nothing once no
// package is left there.
const char *const kMimeDatabase[] = {"aliases", "generic-icons", "globs", "globs2", "icons", "magic", "mime.cache",
                                     "subclasses", "treemagic", "types", "version", "XMLnamespaces"};
constexpr qint64 kMaxPackageListBytes = 8 * 1024 * 1024;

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

QString settingsFolder(const Places &places)
{
    return places.configHome.isEmpty() ? QString() : QDir(places.configHome).filePath(QStringLiteral("Corvane/Glintra3"));
}

QString hivePath(const Places &places, const char *name)
{
    return QDir(settingsFolder(places)).filePath(QLatin1String(name));
}

void removeSettings(const Places &places)
{
    HiveFile user(hivePath(places, "HKCU.ini"));
    if (user.keyExists(kHkcuSettings)) {
        user.deleteKey(kHkcuSettings + QLatin1Char('\\') + kSysKey);
        user.deleteKey(kHkcuSettings + QLatin1Char('\\') + kProgramKey);
        user.save();
    }
}

// A settings file left holding nothing but the keys above the viewer's goes, and then the
// folders when nothing else is in them.
void removeEmptiedSettings(const Places &places)
{
    const QStringList emptyKeys[] = {{QStringLiteral("Software"), kHkcuSettings}, {}};
    const Folder config = Folder::open(places.configHome);
    const Folder corvane = config.sub("Corvane");
    const Folder settings = corvane.sub("Glintra3");
    for (int i = 0; i < 2; ++i)
        if (HiveFile(hivePath(places, kHiveFiles[i])).isEmptyBut(emptyKeys[i]))
            settings.removePlainFile(kHiveFiles[i]);
    corvane.removeFolder("Glintra3");
    config.removeFolder("Corvane");
}

// With no package left in a MIME folder the database built from it describes nothing: its
// files go, and the folders when empty. Otherwise it is built again without ours.
void removeMimeType(const Folder &data, const QString &dataHome, const char *package)
{
    const Folder mime = data.sub("mime");
    mime.sub("packages").removeFile(QLatin1String(package));
    mime.sub("application").removePlainFile(kMimeTypeFile);
    mime.removeFolder("packages");
    if (mime.holds("packages")) {
        runTool(QStringLiteral("update-mime-database"), QDir(dataHome).filePath(QStringLiteral("mime")));
        return;
    }
    for (const char *name : kMimeDatabase)
        mime.removePlainFile(name);
    mime.removeFolder("application");
    data.removeFolder("mime");
}

// The classes-root keys go whenever the viewer's command is there: a ".db" since taken by
// another program keeps only its own key, never the viewer's class.
void removeAssociation(const Places &places)
{
    HiveFile classes(hivePath(places, "HKCR.ini"));
    if (classes.keyExists(QLatin1String(kClassKeys[0]))) {
        if (classes.keyExists(QStringLiteral("\\.db")) && classes.defaultValue(QStringLiteral("\\.db")) == QLatin1String("Glintra3"))
            classes.deleteKey(QStringLiteral("\\.db"));
        for (const char *key : kClassKeys)
            classes.deleteKey(QLatin1String(key));
        classes.save();
    }
    const Folder data = Folder::open(places.dataHome);
    removeMimeType(data, places.dataHome, kMimePackage);
    const Folder applications = data.sub("applications");
    applications.removeFile(QLatin1String(kOpenEntry));
    if (applications.isOpen())
        runTool(QStringLiteral("update-desktop-database"), QDir(places.dataHome).filePath(QStringLiteral("applications")));
}

// The user's applications folder, once our launchers are out of it: update-desktop-database's
// cache when it lists no type, then the folder when empty.
void removeEmptyApplications(const QString &dataHome)
{
    const Folder data = Folder::open(dataHome);
    const Folder applications = data.sub("applications");
    const QByteArray cache = applications.head("mimeinfo.cache", 4096);
    if (cache.trimmed() == "[MIME Cache]")
        applications.removePlainFile("mimeinfo.cache");
    data.removeFolder("applications");
}

// Files under <prefix>/share that only documents: the manual pages, the package's documents
// and the user guide's pages.
void removeDocuments(const Folder &share)
{
    const Folder man = share.sub("man");
    for (const char *name : kManualPages)
        man.sub("man1").removeFile(QLatin1String(name));
    man.removeFolder("man1");
    share.removeFolder("man");
    const Folder doc = share.sub("doc");
    for (const char *name : kDocuments)
        doc.sub("glintra3").removeFile(QLatin1String(name));
    doc.removeFolder("glintra3");
    share.removeFolder("doc");
    const Folder pages = share.sub("glintra3").sub("pages");
    for (const char *name : kGuidePages)
        pages.removeFile(QLatin1String(name));
    share.sub("glintra3").removeFolder("pages");
}

// The installation's own files: data in <prefix>/share/glintra3, programs beside the uninstaller.
void removeProgramFiles(const Folder &program, const Folder &prefix, const QString &prefixPath, const ProgressHook &progress)
{
    const Folder share = prefix.sub("share");
    removeDocuments(share);
    removeMimeType(share, prefixPath + QStringLiteral("/share"), kSystemMimePackage);
    const Folder data = share.sub("glintra3");
    const Folder lang = data.sub("lang");
    for (const char *name : kLanguageFiles) {
        lang.removeFile(QLatin1String(name));
        progress(-1);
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
}

void removeMenu(const Folder &applications)
{
    const Folder corvane = applications.sub("Corvane");
    const Folder menu = corvane.sub("Glintra3");
    for (const char *entry : kMenuEntries)
        menu.removeFile(QString::fromUtf8(entry));
    corvane.removeFolder("Glintra3");
}

// One line of dpkg's list of a package's files naming this very file (a path through a
// linked folder, such as /bin for /usr/bin, names it too).
bool listsFile(const QString &listPath, const QString &file)
{
    struct stat self {}, st {};
    const QByteArray own = QFile::encodeName(file);
    QFile list(listPath);
    if (::stat(own.constData(), &self) != 0 || ::stat(QFile::encodeName(listPath).constData(), &st) != 0
        || !S_ISREG(st.st_mode) || !list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = '/' + QFile::encodeName(QFileInfo(file).fileName());
    for (const QByteArray &line : list.read(kMaxPackageListBytes).split('\n')) {
        if (line.endsWith(name) && ::stat(line.constData(), &st) == 0 && st.st_dev == self.st_dev
            && st.st_ino == self.st_ino)
            return true;
    }
    return false;
}

} // namespace

Places Places::standard()
{
    Places p;
    p.programFile = QCoreApplication::applicationFilePath();
    p.programFolder = QCoreApplication::applicationDirPath();
    p.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    p.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.programsFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    p.desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    p.quickLaunchFolder = p.programsFolder;
    // dpkg's own variable for its database folder, which the tests set too.
    const QString admin = qEnvironmentVariable("DPKG_ADMINDIR");
    p.packageLists = (admin.isEmpty() ? QStringLiteral("/var/lib/dpkg") : admin) + QStringLiteral("/info");
    return p;
}

bool installedByPackageManager(const Places &places)
{
    if (QDir::cleanPath(places.programFolder + QStringLiteral("/..")) == QLatin1String("/usr"))
        return true;
    if (places.programFile.isEmpty() || places.packageLists.isEmpty())
        return false;
    // The package's list, "glintra3:<arch>.list" for a package of several architectures.
    const QStringList lists = QDir(places.packageLists)
                                  .entryList({QStringLiteral("glintra3.list"), QStringLiteral("glintra3:*.list")}, QDir::Files);
    return std::any_of(lists.begin(), lists.end(), [&](const QString &list) {
        return listsFile(QDir(places.packageLists).filePath(list), places.programFile);
    });
}

void UnInstallGo(const Places &places, Scope scope, const ProgressHook &progress)
{
    removeSettings(places);
    removeAssociation(places);
    removeEmptiedSettings(places);
    progress(10);

    // A package's files are the package manager's to remove: dpkg would find them missing.
    const Folder program = scope == Scope::Everything ? Folder::open(places.programFolder) : Folder();
    const Folder prefix = program.sub("..");
    const Folder share = prefix.sub("share");
    if (scope == Scope::Everything) {
        removeProgramFiles(program, prefix, QDir::cleanPath(places.programFolder + QStringLiteral("/..")), progress);
    } else {
        for (int step : {20, 30, 40, 45, 55, 75, 90})
            progress(step);
    }

    // The menu entries lie in the installation's own applications folder, and in the user's
    // when the installation is the user's (PREFIX=~/.local): both are tried.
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
    removeEmptyApplications(places.dataHome);
    progress(100);
}

} // namespace uninstall
