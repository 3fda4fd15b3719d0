// The page scanning primitives over any text and markers.

#include "FuzzInput.h"
#include "text/TextScan.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QString text = in.Text();
    const QString start = in.Text();
    const QString end = in.Text();

    QString walked = text;
    // With BETWEEN_ADVANCE, walked is consumed from the front, so what is left must be a suffix of
    // the text.
    const QString between = GetBetween(walked, start, end, BETWEEN_ADVANCE);
    FUZZ_CHECK(text.endsWith(walked));
    FUZZ_CHECK(between.isEmpty() || text.contains(between));
    QString untouched = text;
    // With no flags the result is the same and the input is left untouched.
    FUZZ_CHECK(GetBetween(untouched, start, end, 0) == between && untouched == text);

    QString skipped = text;
    const qsizetype at = SkipTo(skipped, start, true);
    // An empty start marker matches at 0; otherwise SkipTo must agree with indexOf.
    FUZZ_CHECK(at == (start.isEmpty() ? 0 : text.indexOf(start)));
    // A hit cuts the text just past the marker. For example, text "abXcd" with start "X" gives at
    // 2 and leaves "cd"; a miss leaves the text whole.
    FUZZ_CHECK(at < 0 ? skipped == text : skipped == text.mid(at + start.size()));

    QString kept = text;
    const qsizetype cut = KeepBefore(kept, end);
    FUZZ_CHECK(cut < 0 ? kept == text : kept == text.left(cut));

    QStringList parts;
    // n counts separators, so a hit gives n + 1 parts that join back into the text; n of 0 must
    // leave parts empty.
    const qsizetype n = Split(text, start, parts);
    if (n > 0) {
        FUZZ_CHECK(parts.size() == n + 1);
        FUZZ_CHECK(parts.join(start) == text);
    } else {
        FUZZ_CHECK(parts.isEmpty());
    }

    QString decoded = text;
    DecodeEntities(decoded);
    FUZZ_CHECK(decoded.size() <= text.size());

    // The limits include 0 and 255, where a single 3- or 4-byte character can no longer fit.
    for (const qsizetype limit : {qsizetype(0), qsizetype(1), qsizetype(4), qsizetype(255)}) {
        const QString front = CutToUtf8Bytes(text, limit);
        FUZZ_CHECK(text.startsWith(front));
        QString valid = front;
        // A lone surrogate is written to disk as U+FFFD, three bytes in UTF-8. The next loop
        // restores the real pairs, which count four bytes, so the size check measures the form on
        // disk.
        for (QChar &c : valid) // the on-disk form: lone surrogates as U+FFFD
            if (c.isSurrogate())
                c = QChar::ReplacementCharacter;
        for (qsizetype i = 0; i + 1 < front.size(); ++i)
            if (front.at(i).isHighSurrogate() && front.at(i + 1).isLowSurrogate()) {
                valid[i] = front.at(i);
                valid[i + 1] = front.at(i + 1);
                ++i;
            }
        FUZZ_CHECK(valid.toUtf8().size() <= limit);
        // The cut never splits a surrogate pair: a high surrogate may end the front only if the
        // text ends there or the next unit is not a low surrogate.
        FUZZ_CHECK(front.isEmpty() || !front.back().isHighSurrogate() ||
                   front.size() == text.size() || !text.at(front.size()).isLowSurrogate());
    }
    return 0;
}
