#pragma once
// Where the Open dialog starts on a fresh start, by the Windows generation the user's files
// come from. On other systems the generation is 0 and nothing is proposed.

#include <QString>

#include <optional>

namespace glintra {

struct DefaultDocument {
    QString folder;   // the dialog's first folder, with a trailing separator
    QString fileName; // the dialog's proposed file
    bool openNow = false; // on the first run the file is opened at once
    QString path() const { return folder + fileName; }
};

// Windows XP and earlier (major version 5): a thumbs.db in the user's pictures folder.
std::optional<DefaultDocument> SelectDefaultThumbsFile(const QString &picturesFolder, bool firstRun);
// Vista and later: thumbcache_idx.db in the Explorer cache folder, or in the folder the
// "Location" setting names when the usual folder has none.
std::optional<DefaultDocument> SelectDefaultThumbcacheIndex(const QString &explorerFolder, const QString &locationSetting,
                                                            bool firstRun);
// Which of the two applies to a Windows major version, if either.
std::optional<DefaultDocument> selectDefaultDocument(int windowsMajorVersion, const QString &picturesFolder,
                                                     const QString &explorerFolder, const QString &locationSetting, bool firstRun);

} // namespace glintra
