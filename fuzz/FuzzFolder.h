#pragma once

// A private temporary folder for targets that work on files, made once per fuzzing process and
// removed when it ends.

#include <QString>
#include <QTemporaryDir>

inline const QString &FuzzFolder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}
