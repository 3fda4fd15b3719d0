#pragma once

#include <QString>
#include <QStringList>

// The web pages that ship with the program (usage guide, file tools, enquiry, feedback): HTML
// files in a "pages" folder, found beside the executable in a build tree and in the installed
// data folder otherwise. Pure functions over folder names; any thread.

// File names of the shipped pages.
inline constexpr const char *kUsagePage = "usage.html";
inline constexpr const char *kFileToolsPage = "file-tools.html";
inline constexpr const char *kEnquiryPage = "enquiry.html";
inline constexpr const char *kFeedbackPage = "feedback.html";

// The folders searched for the pages, in order: "pages" beside the executable
// (`executableFolder`), "../share/gleaner/pages" from there (a moved installation), and the
// installed data folder `installedDataFolder` + "/pages" (empty: skipped).
QStringList ShippedPageFolders(const QString &executableFolder, const QString &installedDataFolder);

// The absolute path of page `fileName` in the first of `folders` that holds it as a readable
// file, or an empty text when none does.
QString FindShippedPage(const QString &fileName, const QStringList &folders);
