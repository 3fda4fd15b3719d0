#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CookieStore;

// `--cookies FILE` of `gleaner list` and `gleaner download`: cookies exported from a browser
// (Netscape cookie file) that this run's requests send and the program's cookie file never
// keeps. Main thread.

// The bytes of FILE (relative to the working folder), or nullopt with the reason in `error`
// when it cannot be read (missing, a folder, unreadable, over 16 MiB). Called before anything
// else is touched, so that a bad file is a usage error.
std::optional<QByteArray> ReadCookieOption(const QString &file, QString &error);

// Reads `bytes` as a cookie file and gives its cookies to `store` for this run only
// (CookieStore::ImportRunOnlyCookie). Reports on stderr each malformed line with its number
// (the first 20, then how many more), how many expired cookies were dropped and how many
// cookies were given. `file` is the name as the user wrote it.
void GiveRunCookies(CookieStore &store, const QString &file, const QByteArray &bytes);
