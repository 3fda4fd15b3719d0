#pragma once

// A private temporary folder for targets that work on files, made once per fuzzing process and
// removed when it ends; in memory (/dev/shm) when there is one, so that syncs cost nothing.

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

inline const QString &FuzzFolder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/gleaner-fuzz-XXXXXX")
                                 : QString());
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}
