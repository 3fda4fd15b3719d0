// The extension fixer over any file head and any file name: a rename keeps the file in its
// folder, changes only the extension to the one the content names, and never replaces a file.

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "download/PicFixes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QByteArray head = in.Bytes();
    QString name = in.Text();
    const QString ext = ExtensionByMagic(head);
    FUZZ_CHECK(ext.isEmpty() || ext.startsWith(QLatin1Char('.')));

    // A plain name only: the fixer's callers never pass anything else.
    name.remove(QLatin1Char('/'));
    name.remove(QChar(0));
    name = name.left(100);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return 0;
    QDir folder(FuzzFolder() + QStringLiteral("ext"));
    folder.removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder.path()));
    QString path = folder.filePath(name);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) // a name the file system refuses
            return 0;
        file.write(head);
    }
    const QString before = path;
    if (FixExtByMagic(path)) {
        FUZZ_CHECK(QFileInfo(path).path() == QFileInfo(before).path());
        FUZZ_CHECK(path.endsWith(ext));
        FUZZ_CHECK(!QFileInfo::exists(before) || before == path);
        QFile moved(path);
        FUZZ_CHECK(moved.open(QIODevice::ReadOnly) && moved.readAll() == head);
    } else {
        FUZZ_CHECK(path == before);
    }
    FUZZ_CHECK(folder.entryList(QDir::Files | QDir::Hidden).size() == 1);
    return 0;
}
