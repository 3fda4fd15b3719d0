#pragma once

// What a list-run test needs: the shared listing fixture (BlogListing.h) and the checks every
// album name and folder piece must pass.

#include "BlogListing.h"
#include "QtPrint.h"

#include <gtest/gtest.h>

#include <QString>

namespace listtest {

inline const QString kArchiveCallTail =
    QStringLiteral("dwr/call/plaincall/ArchiveBean.getArchivePostByTime.dwr");

// The shared listing fixture (state, recording window, one list run to its end).
using ListHarness = testsupport::BlogListing;

// A name usable as one file-name component: not empty, no "/", no NUL, not "." or "..".
inline ::testing::AssertionResult IsSafeName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return ::testing::AssertionFailure() << "unsafe name " << ::testing::PrintToString(name);
    return ::testing::AssertionSuccess();
}

// A folder piece: empty, or one safe name followed by exactly one "/".
inline ::testing::AssertionResult IsFolderPiece(const QString &piece)
{
    if (piece.isEmpty())
        return ::testing::AssertionSuccess();
    if (!piece.endsWith(QLatin1Char('/')))
        return ::testing::AssertionFailure()
               << "no final separator: " << ::testing::PrintToString(piece);
    return IsSafeName(piece.chopped(1));
}

using testsupport::PlainBlog;

} // namespace listtest
