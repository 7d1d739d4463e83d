#pragma once
// The uninstaller's own small access to the viewer's settings files (one INI file per
// registry hive, as the viewer writes them): whether a key exists, a key's default value,
// and removing a key with everything under it. Lines it does not touch are kept as they are.

#include <QString>
#include <QStringList>

namespace uninstall {

class HiveFile {
public:
    explicit HiveFile(QString path);

    bool keyExists(const QString &keyPath) const;
    // The unnamed value's text; empty when there is none.
    QString defaultValue(const QString &keyPath) const;
    // Removes the key and its subkeys from the text; the key above stays. False when none was there.
    bool deleteKey(const QString &keyPath);
    // Writes the text back when it changed; never through a link or anything but a plain file.
    bool save();
    // A plain file was read whole and holds no value and no key but these, each empty: what
    // is left once the viewer's keys are gone, so the file can go.
    bool isEmptyBut(const QStringList &emptyKeys) const;

private:
    struct Section {
        QStringList path; // empty for the lines before the first section
        QStringList lines;
    };
    QString path_;
    QList<Section> sections_;
    bool changed_ = false;
    bool read_ = false;
};

} // namespace uninstall
