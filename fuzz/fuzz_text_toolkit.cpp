// The text toolkit's conversions and ciphers over any text, bytes and key.

#include "FuzzInput.h"
#include "text/TextToolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QByteArray bytes = in.Bytes();
    const QString text = in.Text();
    const QString key = in.Text();

    for (const int codePage : {CP_GBK, CP_UTF8, 0, 54936, 950, 932, 1252, 1200, 1201, 28591}) {
        const QString decoded = FromCodePage(bytes, codePage);
        FUZZ_CHECK(!decoded.contains(QChar(0)));
    }
    const QByteArray gbk = ToGbk(text);
    FUZZ_CHECK(!gbk.contains('\0'));
    // What GBK represents comes back unchanged, and so do the ciphers' round trips.
    if (FromCodePage(gbk, CP_GBK) == text) {
        FUZZ_CHECK(CryptText(CryptText(text, true, key), false, key) == text);
    }
    XorHex(text, false, key);
    XorHex(text, true, key);
    CryptText(text, false, key);
    ShiftText(text, in.Int(-300, 300), in.Int(-300, 300));

    QByteArray narrow = bytes;
    InvertedHex(narrow, true);
    FUZZ_CHECK(narrow.size() == bytes.size() * 2);
    InvertedHex(narrow, false);
    FUZZ_CHECK(narrow == bytes);
    QByteArray loose = bytes;
    InvertedHex(loose, false);
    FUZZ_CHECK(loose.size() == bytes.size() / 2);
    return 0;
}
