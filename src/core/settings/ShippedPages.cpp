/*
 * Builds the ordered list of folders that may hold the shipped HTML pages, and finds a page in the
 * first of them where it is a readable file.
 */
#include "settings/ShippedPages.h"

#include <QDir>
#include <QFileInfo>

QStringList ShippedPageFolders(const QString &executableFolder, const QString &installedDataFolder)
{
    QStringList folders;
    if (!executableFolder.isEmpty()) {
        const QDir exe(executableFolder);
        folders.append(exe.filePath(QStringLiteral("pages")));
        folders.append(QDir::cleanPath(exe.filePath(QStringLiteral("../share/gleaner/pages"))));
    }
    if (!installedDataFolder.isEmpty())
        folders.append(QDir(installedDataFolder).filePath(QStringLiteral("pages")));
    // Keeps the first of any repeated paths, so each folder is searched once.
    folders.removeDuplicates();
    return folders;
}

QString FindShippedPage(const QString &fileName, const QStringList &folders)
{
    // A name containing a slash is refused.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return {};
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(fileName));
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
    }
    return {};
}
