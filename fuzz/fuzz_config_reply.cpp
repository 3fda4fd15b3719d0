// The configuration list's reply parsers and its address check over any reply.

#include "FuzzInput.h"
#include "settings/CSrvInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QString reply = in.Text();
    const QStringList servers = CSrvInfo::ParseServerList(reply);
    // The number of parsed servers is capped by kMaxSecondStage, whatever the reply holds.
    FUZZ_CHECK(servers.size() <= CSrvInfo::kMaxSecondStage);
    for (const QString &address : servers) {
        FUZZ_CHECK(!address.isEmpty());
        // Only addresses that pass the fetch check must meet the length limit and contain no
        // space, control, format or '#' character; the others only need to be non-empty.
        if (CSrvInfo::IsFetchableAddress(address)) {
            FUZZ_CHECK(address.size() <= CSrvInfo::kMaxAddressChars);
            for (const QChar c : address)
                FUZZ_CHECK(!c.isSpace() && c.category() != QChar::Other_Control &&
                           c.category() != QChar::Other_Format && c != QLatin1Char('#'));
        }
    }
    QStringList entries;
    QStringList sites;
    if (CSrvInfo::ParseConfig(reply, entries, sites))
        FUZZ_CHECK(sites.size() <= CSrvInfo::kMaxSiteNames);
    // Both results are discarded. These calls run only so that a crash or a sanitizer finding on
    // any reply shows up.
    CSrvInfo::ParseBaseAddresses(reply);
    CSrvInfo::IsFetchableAddress(reply);
    return 0;
}
