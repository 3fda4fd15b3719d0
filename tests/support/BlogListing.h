#pragma once

// A blog listed from the fake service, as the listing, download and command-line tests need it:
// blogs made from a few titles, and an application state with a recording window in which one
// list run is carried out to its end as the window would (grid rebuilt, list cleared, thread
// started and joined).
//
// Header only: a test program that includes it links gleaner_listing.

#include "FakeLofter.h"
#include "RecordingWindow.h"
#include "listing/ListRun.h"
#include "model/GleanerState.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace testsupport {

// A blog at `path` with `count` posts titled "Post <i>", newest first.
inline FakeBlog PlainBlog(const QString &path, const QString &title, int count,
                          std::int64_t blogId = 77)
{
    FakeBlog blog;
    blog.address = path;
    blog.title = title;
    blog.blogId = blogId;
    blog.posts = FakeLofter::GeneratePosts({.count = count});
    return blog;
}

// A blog at `path` whose posts carry `titles`, in this order.
inline FakeBlog TitledBlog(const QString &path, const QString &title, const QStringList &titles,
                           std::int64_t blogId = 77)
{
    FakeBlog blog = PlainBlog(path, title, static_cast<int>(titles.size()), blogId);
    for (qsizetype i = 0; i < titles.size(); ++i)
        blog.posts[static_cast<size_t>(i)].title = titles[i];
    return blog;
}

// An application state whose program folder (soft.dat, cookies) lies in a temporary folder, and
// the recording window the runs talk to. The fake service belongs to the test.
struct BlogListing {
    // `programSubfolder` empty: the program folder is `folder` itself, and soft.dat is loaded
    // from it. Otherwise the program folder is that folder below `folder`, which is not made,
    // and the settings keep their built-in defaults.
    explicit BlogListing(const QString &programSubfolder = QString())
        : state(std::make_unique<GleanerState>(
              programSubfolder.isEmpty() ? folder.path()
                                         : folder.path() + QLatin1Char('/') + programSubfolder))
    {
        if (programSubfolder.isEmpty())
            state->settings.LoadSettings();
    }

    // Types `address` into the address box and runs one list run to its end.
    ListEnd Run(const QString &address)
    {
        window.SetControlText(IDC_ADDRESS, address);
        ListRun run(*state, window);
        EXPECT_EQ(run.Start(), ListRun::StartResult::Started);
        run.Wait();
        return run.Result();
    }

    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < state->albumList.Count(); ++i)
            names.append(state->albumList.At(i).name);
        return names;
    }

    QStringList PostUrls() const
    {
        QStringList urls;
        for (int i = 0; i < state->albumList.Count(); ++i)
            urls.append(state->albumList.At(i).postUrl);
        return urls;
    }

    QTemporaryDir folder;
    std::unique_ptr<GleanerState> state;
    RecordingWindow window;
};

} // namespace testsupport
