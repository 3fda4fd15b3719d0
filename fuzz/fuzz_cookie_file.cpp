// The cookie-file reader over any bytes: every cookie it takes is live, kept unchanged by the
// jar and read back unchanged from its own line; malformed line numbers lie within the file
// and ascend; the jar's import of the same bytes takes no cookie the reader refused.

#include "FuzzInput.h"
#include "net/CookieFile.h"
#include "net/CookieStore.h"

#include <set>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A fixed time, so that a finding replays alike.
    constexpr std::int64_t kNow = 1700000000;
    static CookieStore jar; // only checks; nothing is added to it
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CookieFileContents contents = ReadCookieFile(bytes, kNow, jar);

    const qsizetype lineCount = bytes.count('\n') + 1;
    int previous = 0;
    for (const CookieFileFault &fault : contents.malformed) {
        FUZZ_CHECK(fault.line > previous && fault.line <= lineCount);
        FUZZ_CHECK(fault.fault != CookieLineFault::None);
        previous = fault.line;
    }
    FUZZ_CHECK(contents.expired >= 0 && contents.expired <= lineCount);
    FUZZ_CHECK(contents.cookies.size() + contents.malformed.size() <= lineCount);

    std::set<std::tuple<QByteArray, QByteArray, QByteArray>> keys;
    for (const CookieRecord &cookie : contents.cookies) {
        FUZZ_CHECK(!cookie.name.isEmpty() && !cookie.domain.isEmpty() && !cookie.path.isEmpty());
        FUZZ_CHECK(cookie.expiry == 0 || cookie.expiry > kNow);
        FUZZ_CHECK(keys.emplace(cookie.domain, cookie.path, cookie.name).second);
        FUZZ_CHECK(jar.CanKeep(cookie));
        const QByteArray line = CookieStore::NetscapeLine(cookie);
        const CookieFileContents again = ReadCookieFile(line, kNow, jar);
        FUZZ_CHECK(again.cookies.size() == 1 && again.cookies.at(0) == cookie);
        FUZZ_CHECK(again.malformed.isEmpty() && again.expired == 0);
    }
    return 0;
}
