#pragma once

#include "listing/ListEnd.h"
#include "net/NetFailure.h"

#include <QString>

#include <cstdio>

// Writes `text` to `stream` as UTF-8, whatever the locale, followed by a line feed when
// `newline` is set, and flushes it. Callable from any thread; each call is one write.
void WriteUtf8(std::FILE *stream, const QString &text, bool newline = true);

// A usage error: "`who`: `what`" and then `usage` (as it stands) on stderr. Answers 2, the
// exit status of a usage error.
int PrintUsageError(const QString &who, const QString &what, const char *usage);

// Why a list run ended, in English for stderr, with the failed request's reason after a
// colon when there is one: "the blog's archive page could not be read: connection refused
// (127.0.0.1:1)". Empty for Completed.
QString ListEndText(ListEnd end, const NetFailure &failure);
