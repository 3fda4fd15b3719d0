// The post page extractor over any page text.

#include "FuzzInput.h"
#include "download/PostExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QString page = in.Text();
    const std::optional<QString> address = FirstPictureAddress(page);
    if (address) {
        FUZZ_CHECK(!address->contains(QLatin1Char('"')));
        // The address must appear in the page right after an opening img src quote, so it is cut
        // out of the page, not built.
        FUZZ_CHECK(page.contains(QStringLiteral("<img src=\"") + *address));
    }
    // A page without that marker must give no address.
    if (!page.contains(QStringLiteral("<img src=\"")))
        FUZZ_CHECK(!address);
    return 0;
}
