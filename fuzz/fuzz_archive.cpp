// The archive page and the archive answer, read as the lister reads them, over any text.

#include "FuzzInput.h"
#include "listing/LofterLister.h"
#include "text/TextScan.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QString page = in.Text();
    const QString answer = in.Text();
    const QString blogAddress = QStringLiteral("http://b.lofter.com/");

    const ArchivePageFacts facts = ReadArchivePage(page);
    if (facts.isArchive) {
        // The blog's title is a cleaned name, never empty (the time stands in).
        FUZZ_CHECK(!facts.title.isEmpty() && facts.title.size() < 1000);
        QString again = facts.title;
        CleanName(again, true);
        FUZZ_CHECK(again == facts.title);
        FUZZ_CHECK(!facts.blogId.contains(QLatin1Char('"')));
    }

    QStringList parts;
    Split(answer, QStringLiteral(".blogId="), parts);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        ST_PERLISTRECORD tpl;
        QString time;
        QString permalink;
        const bool hasPost = ReadArchivePost(parts[i], blogAddress, tpl, time, permalink);
        FUZZ_CHECK(!time.contains(QLatin1Char(';')));
        if (hasPost) {
            FUZZ_CHECK(!permalink.isEmpty() && !permalink.contains(QLatin1Char('"')));
            FUZZ_CHECK(!tpl.name.contains(QChar(0)));
            FUZZ_CHECK(tpl.postUrl == blogAddress + QStringLiteral("post/") + permalink);
        }
    }
    const QString decoded = DecodeUnicodeEscapes(answer);
    FUZZ_CHECK(decoded.size() <= answer.size());
    return 0;
}
