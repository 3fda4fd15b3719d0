#pragma once

// Reading a fuzzer's bytes as the fields a target needs. The input is cut into fields at every
// 0x1F byte (the unit separator), so a seed is readable and editable as text. The first byte
// chooses how fields become texts: an even byte means UTF-8 (invalid sequences become U+FFFD),
// an odd one raw UTF-16LE units, so that lone surrogates and NUL reach the code too.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
    {
        if (size == 0)
            return;
        rawUtf16_ = (data[0] & 1) != 0;
        fields_ =
            QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split('\x1f');
    }

    // The next field's bytes; empty once the fields are used up.
    QByteArray Bytes() { return next_ < fields_.size() ? fields_.at(next_++) : QByteArray(); }

    QString Text()
    {
        const QByteArray bytes = Bytes();
        if (!rawUtf16_)
            return QString::fromUtf8(bytes);
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(
                QChar(char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8))));
        return text;
    }

    // A number from the next field's bytes, folded into [low, high].
    int Int(int low, int high)
    {
        const QByteArray bytes = Bytes();
        std::uint32_t value = 0;
        for (const char c : bytes)
            value = value * 31 + std::uint8_t(c);
        return low + int(value % std::uint32_t(high - low + 1));
    }

    bool RawUtf16() const { return rawUtf16_; }

private:
    bool rawUtf16_ = false;
    QList<QByteArray> fields_;
    qsizetype next_ = 0;
};

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
