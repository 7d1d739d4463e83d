#include "viewer/default_location.h"

#include <QDir>
#include <QFileInfo>

namespace glintra {

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

} // namespace

std::optional<DefaultDocument> SelectDefaultThumbsFile(const QString &picturesFolder, bool firstRun)
{
    if (picturesFolder.isEmpty())
        return std::nullopt;
    DefaultDocument d{withSeparator(picturesFolder), QStringLiteral("thumbs.db"), firstRun};
    if (!QFileInfo::exists(d.path()))
        return std::nullopt;
    return d;
}

std::optional<DefaultDocument> SelectDefaultThumbcacheIndex(const QString &explorerFolder, const QString &locationSetting,
                                                            bool firstRun)
{
    const QString index = QStringLiteral("thumbcache_idx.db");
    QString folder = explorerFolder.isEmpty() ? QString() : withSeparator(explorerFolder);
    if (folder.isEmpty() || !QFileInfo::exists(folder + index))
        folder = locationSetting.isEmpty() ? QString() : withSeparator(locationSetting);
    if (folder.isEmpty())
        return std::nullopt;
    return DefaultDocument{folder, index, firstRun};
}

std::optional<DefaultDocument> selectDefaultDocument(int windowsMajorVersion, const QString &picturesFolder,
                                                     const QString &explorerFolder, const QString &locationSetting, bool firstRun)
{
    if (windowsMajorVersion == 5)
        return SelectDefaultThumbsFile(picturesFolder, firstRun);
    if (windowsMajorVersion > 5)
        return SelectDefaultThumbcacheIndex(explorerFolder, locationSetting, firstRun);
    return std::nullopt;
}

} // namespace glintra
