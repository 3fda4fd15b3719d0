// What GetText makes of any reply: any header block and any body, compressed or not, as
// UTF-8 or GBK. Bounded output whatever the body (a gzip bomb inflates to at most the cap).

#include "FuzzInput.h"
#include "net/CUrlSource.h"
#include "text/TextToolkit.h"

#include <zlib.h>

namespace {

// `bytes` compressed as gzip, so that the fuzzer reaches the inflated text quickly too.
QByteArray Gzipped(const QByteArray &bytes)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&zs, uLong(bytes.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QByteArray block = in.Bytes();
    const QByteArray body = in.Bytes();
    // The header block as the engine keeps it.
    const QString headerText = FromCodePage(block, CP_GBK);
    const bool compressed = block.contains("gzip");
    for (const unsigned flags : {0u, TEXT_INFLATE, TEXT_UTF8, TEXT_INFLATE | TEXT_UTF8}) {
        const QString text = ReplyText(body, headerText, compressed, flags);
        FUZZ_CHECK(!text.contains(QChar(0)));
        FUZZ_CHECK(text.size() <= qsizetype(CUrlSource::kMaxInflatedBytes) + body.size());
    }
    const QString inflated = ReplyText(Gzipped(body), headerText, true, TEXT_INFLATE | TEXT_UTF8);
    FUZZ_CHECK(inflated.size() <= body.size());
    return 0;
}
