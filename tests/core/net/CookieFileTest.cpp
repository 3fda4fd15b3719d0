// Reading cookie files as browsers' export extensions, libcurl and wget write them: what each
// kind of line gives, which lines a whole file reports as malformed (by number), which cookies
// have expired, and that the jar's own loading reads lines the same way.
#include "net/CookieFile.h"
#include "net/CookieStore.h"

#include "QtPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed "now" in seconds since the epoch, handed to ReadCookieFile so that expiry checks never
// depend on the clock. In the file test, a cookie expiring exactly at kNow counts as expired,
// while one at kNow + 1 is kept.
constexpr std::int64_t kNow = 1700000000;

// Builds the decimal text of an expiry so it can be spliced into a tab-separated line. The cast
// selects the qlonglong overload of QByteArray::number, so the call is not ambiguous.
QByteArray Num(std::int64_t n)
{
    return QByteArray::number(static_cast<qlonglong>(n));
}

// One row of the line table: a label for SCOPED_TRACE, the raw line without its newline, and the
// kind and fault it must give. The cookie is compared only when the kind is Cookie, so other rows
// leave it default-constructed.
struct LineCase {
    const char *what;
    QByteArray line;
    CookieLineKind kind;
    CookieLineFault fault = CookieLineFault::None;
    // Records in this file are brace-initialised in the order name, value, domain, path, expiry,
    // secure, httpOnly. For example, ".example.org TRUE /app TRUE 1800000000 t v" gives {"t", "v",
    // ".example.org", "/app", 1800000000, true, false}.
    CookieRecord cookie = {};
};

TEST(CookieFileLine, EachKindOfLine)
{
    using K = CookieLineKind;
    using F = CookieLineFault;
    // The columns are domain, sub-domain flag, path, secure, expiry, name and value. The rows show
    // that the flag column, not a leading dot, decides the stored domain: TRUE adds the dot and
    // FALSE strips it. A "#" line is skipped unless it carries the HttpOnly_ prefix. Six fields
    // are read as an empty value, while five or eight fields are a FieldCount fault. The expiry
    // must be a non-negative whole decimal that fits in 64 bits.
    const LineCase cases[] = {
        {"host-only cookie",
         "example.org\tFALSE\t/\tFALSE\t0\tsid\tabc",
         K::Cookie,
         F::None,
         {"sid", "abc", "example.org", "/", 0, false, false}},
        {"sub-domain cookie, secure, persistent",
         ".example.org\tTRUE\t/app\tTRUE\t1800000000\tt\tv",
         K::Cookie,
         F::None,
         {"t", "v", ".example.org", "/app", 1800000000, true, false}},
        {"the flag adds the dot",
         "example.org\tTRUE\t/\tFALSE\t0\tt\tv",
         K::Cookie,
         F::None,
         {"t", "v", ".example.org", "/", 0, false, false}},
        {"the flag takes the dot away",
         ".example.org\tFALSE\t/\tFALSE\t0\tt\tv",
         K::Cookie,
         F::None,
         {"t", "v", "example.org", "/", 0, false, false}},
        {"HttpOnly prefix, sub-domains",
         "#HttpOnly_.example.org\tTRUE\t/\tFALSE\t0\th\t1",
         K::Cookie,
         F::None,
         {"h", "1", ".example.org", "/", 0, false, true}},
        {"HttpOnly prefix, host only",
         "#HttpOnly_www.example.org\tFALSE\t/\tTRUE\t0\th\t1",
         K::Cookie,
         F::None,
         {"h", "1", "www.example.org", "/", 0, true, true}},
        {"CR LF line end",
         "example.org\tFALSE\t/\tFALSE\t0\tsid\tabc\r",
         K::Cookie,
         F::None,
         {"sid", "abc", "example.org", "/", 0, false, false}},
        {"empty value",
         "example.org\tFALSE\t/\tFALSE\t0\tsid\t",
         K::Cookie,
         F::None,
         {"sid", "", "example.org", "/", 0, false, false}},
        {"empty value, trailing tab stripped",
         "example.org\tFALSE\t/\tFALSE\t0\tsid",
         K::Cookie,
         F::None,
         {"sid", "", "example.org", "/", 0, false, false}},
        {"flags in lower case",
         "example.org\tfalse\t/\ttrue\t0\tsid\tv",
         K::Cookie,
         F::None,
         {"sid", "v", "example.org", "/", 0, true, false}},
        {"empty path is /",
         "example.org\tFALSE\t\tFALSE\t0\tsid\tv",
         K::Cookie,
         F::None,
         {"sid", "v", "example.org", "/", 0, false, false}},
        {"value with blanks, = and UTF-8",
         "example.org\tFALSE\t/\tFALSE\t0\tsid\ta b=c \xe4\xb8\xad",
         K::Cookie,
         F::None,
         {"sid", "a b=c \xe4\xb8\xad", "example.org", "/", 0, false, false}},
        {"header comment", "# Netscape HTTP Cookie File", K::Skipped},
        {"commented-out cookie", "#example.org\tFALSE\t/\tFALSE\t0\tx\ty", K::Skipped},
        {"blank", "", K::Skipped},
        {"CR alone", "\r", K::Skipped},
        {"white space", "  \t ", K::Skipped},
        {"tab in value", "example.org\tFALSE\t/\tFALSE\t0\tsid\ta\tb", K::Malformed, F::FieldCount},
        {"no tabs", "not a cookie", K::Malformed, F::FieldCount},
        {"HttpOnly prefix alone", "#HttpOnly_", K::Malformed, F::FieldCount},
        {"five fields", "example.org\tFALSE\t/\tFALSE\t0", K::Malformed, F::FieldCount},
        {"bad sub-domain flag", "example.org\tYES\t/\tFALSE\t0\tsid\tv", K::Malformed, F::Flag},
        {"bad secure flag", "example.org\tFALSE\t/\t1\t0\tsid\tv", K::Malformed, F::Flag},
        {"negative expiry", "example.org\tFALSE\t/\tFALSE\t-5\tsid\tv", K::Malformed, F::Expiry},
        {"text expiry", "example.org\tFALSE\t/\tFALSE\t12a\tsid\tv", K::Malformed, F::Expiry},
        {"empty expiry", "example.org\tFALSE\t/\tFALSE\t\tsid\tv", K::Malformed, F::Expiry},
        {"fractional expiry", "example.org\tFALSE\t/\tFALSE\t1.5\tsid\tv", K::Malformed, F::Expiry},
        {"expiry past 64 bits", "example.org\tFALSE\t/\tFALSE\t99999999999999999999\tsid\tv",
         K::Malformed, F::Expiry},
        {"empty domain", "\tFALSE\t/\tFALSE\t0\tsid\tv", K::Malformed, F::Domain},
        {"domain of one dot", ".\tTRUE\t/\tFALSE\t0\tsid\tv", K::Malformed, F::Domain},
        {"two leading dots", "..example.org\tFALSE\t/\tFALSE\t0\tsid\tv", K::Malformed, F::Domain},
        {"empty name", "example.org\tFALSE\t/\tFALSE\t0\t\tv", K::Malformed, F::EmptyName},
    };
    // Each case is parsed on its own, with no clock and no jar. SCOPED_TRACE tags any failure with
    // the case label, so one failing row does not hide the others.
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.what);
        const CookieLine line = ParseCookieFileLine(c.line);
        EXPECT_EQ(line.kind, c.kind);
        // The fault is checked for every row, so Cookie and Skipped lines must also report None.
        EXPECT_EQ(line.fault, c.fault);
        if (c.kind == CookieLineKind::Cookie) {
            // When the records differ, the parsed record is printed back as a Netscape line, which
            // shows in one readable line what was actually read.
            EXPECT_EQ(line.cookie, c.cookie) << CookieStore::NetscapeLine(line.cookie).constData();
        }
    }
}

// A whole file: the cookies taken, the expired count and the malformed lines with their
// numbers, counted from 1 across comments, blank lines and CR LF ends.
TEST(CookieFile, ReportsMalformedLinesByNumberAndDropsExpiredCookies)
{
    CookieStore jar;
    const QByteArray file = "# Netscape HTTP Cookie File\r\n"                        // 1
                            "\r\n"                                                   // 2
                            "#HttpOnly_.lofter.com\tTRUE\t/\tFALSE\t0\tsid\tabc\r\n" // 3
                            "garbage\n"                                              // 4
                            "lofter.com\tFALSE\t/\tFALSE\t1000\told\tx\n"            // 5 expired
                            "lofter.com\tFALSE\t/\tFALSE\t" +
                            Num(kNow) +
                            "\tedge\tx\n" // 6 expired
                            "lofter.com\tFALSE\t/\tFALSE\t" +
                            Num(kNow + 1) +
                            "\tlive\tx\n"                                    // 7
                            "lofter.com\tFALSE\t/\tMAYBE\t0\tflag\tx\n"      // 8
                            "...\tFALSE\t/\tFALSE\t0\tdots\tx\n"             // 9
                            "lofter.com\tFALSE\t/\tFALSE\t0\t__Host-x\t1\n"  // 10 refused
                            "lofter.com\tFALSE\t/\tFALSE\t0\tsid2\tfirst\n"  // 11
                            "# a comment\n"                                  // 12
                            "lofter.com\tFALSE\t/\tFALSE\t0\tsid2\tsecond\n" // 13
                            "lofter.com\tFALSE\t/\tFALSE\t" +
                            Num(kNow + 9) +
                            "\tgone\t1\n"                              // 14
                            "lofter.com\tFALSE\t/\tFALSE\t5\tgone\t1"; // 15 expired
    const CookieFileContents contents = ReadCookieFile(file, kNow, jar);
    const QList<CookieRecord> expected = {
        {"sid", "abc", ".lofter.com", "/", 0, false, true},
        {"live", "x", "lofter.com", "/", kNow + 1, false, false},
        {"sid2", "second", "lofter.com", "/", 0, false, false},
    };
    EXPECT_EQ(contents.cookies, expected);
    EXPECT_EQ(contents.expired, 3);
    using F = CookieLineFault;
    const QList<CookieFileFault> malformed = {
        {4, F::FieldCount}, {8, F::Flag}, {9, F::Domain}, {10, F::Refused}};
    EXPECT_EQ(contents.malformed, malformed);
    // Only checked, never added.
    EXPECT_TRUE(jar.Cookies().isEmpty());
}

// A null array, bare newlines and a file of only comments all give no cookies, no expired count
// and no faults. Empty input is therefore not an error.
TEST(CookieFile, EmptyAndCommentOnlyFilesHoldNothing)
{
    CookieStore jar;
    for (const QByteArray &file :
         {QByteArray(), QByteArray("\n\n"), QByteArray("# Netscape HTTP Cookie File\n# x\n")}) {
        const CookieFileContents contents = ReadCookieFile(file, kNow, jar);
        EXPECT_TRUE(contents.cookies.isEmpty());
        EXPECT_EQ(contents.expired, 0);
        EXPECT_TRUE(contents.malformed.isEmpty());
    }
}

// The jar's loading and importing read lines as the reader does: the flag column decides
// sub-domain matching, and what the reader skips, the jar skips.
TEST(CookieFile, TheJarReadsLinesAsTheReaderDoes)
{
    // The real clock is needed because Load and ImportNetscapeLines take no "now" of their own. An
    // hour's margin keeps the cookies alive for the length of the test.
    const std::int64_t later = QDateTime::currentSecsSinceEpoch() + 3600;
    // Cookie a has a dot but FALSE, so it is stored as "example.org"; b has no dot but TRUE, so it
    // becomes ".example.org". Cookie c has a negative expiry and is malformed. Cookie old expired
    // in 1970.
    const QByteArray lines = ".example.org\tFALSE\t/\tFALSE\t" + Num(later) + "\ta\t1\n" +
                             "example.org\tTRUE\t/\tFALSE\t" + Num(later) + "\tb\t2\n" +
                             "example.org\tFALSE\t/\tFALSE\t-1\tc\t3\n" +
                             "example.org\tFALSE\t/\tFALSE\t1000\told\t4\n";
    QTemporaryDir folder;
    const QString path = folder.filePath("cookies.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();

    CookieStore loaded;
    // Load still succeeds although the file holds a malformed line and an expired one; both are
    // passed over rather than failing the load.
    ASSERT_TRUE(loaded.Load(path));
    CookieStore imported;
    // The count of 3 covers a, b and old. The malformed line c is neither counted nor held.
    EXPECT_EQ(imported.ImportNetscapeLines(lines), 3); // the expired line is taken, not sent
    // Both ways into the jar list b before a, which is not file order. The comparison proves that
    // Load and ImportNetscapeLines produce identical jars.
    const QList<CookieRecord> expected = {
        {"b", "2", ".example.org", "/", later, false, false},
        {"a", "1", "example.org", "/", later, false, false},
    };
    EXPECT_EQ(loaded.Cookies(), expected);
    EXPECT_EQ(imported.Cookies(), expected);
    // The reader keeps file order (a, then b) and takes both lines even though `loaded` already
    // holds them. Checking against the jar does not drop cookies it already has.
    EXPECT_EQ(ReadCookieFile(lines, QDateTime::currentSecsSinceEpoch(), loaded).cookies,
              (QList<CookieRecord>{expected[1], expected[0]})); // file order
}

// Every cookie the reader takes is written by NetscapeLine and read back unchanged.
TEST(CookieFile, TakenCookiesRoundTripThroughTheirLine)
{
    CookieStore jar;
    // Three awkward lines: the HttpOnly prefix with secure set and a non-root path, an empty value
    // that ends in a tab, and a dotted domain with FALSE and a lower-case "false". NetscapeLine
    // must write each one so that it reads back to the same record.
    const QByteArray file = "#HttpOnly_.a.example\tTRUE\t/x\tTRUE\t" + Num(kNow + 5) + "\tn\tv\n" +
                            "b.example\tFALSE\t/\tFALSE\t0\tm\t\n" +
                            ".c.example\tFALSE\t/\tfalse\t0\tk\ta=b\n";
    const CookieFileContents contents = ReadCookieFile(file, kNow, jar);
    // ASSERT rather than EXPECT, so that the loop below cannot pass vacuously over fewer cookies.
    ASSERT_EQ(contents.cookies.size(), 3);
    for (const CookieRecord &cookie : contents.cookies) {
        // Each record's line is read alone as a one-line file, with the same kNow, so the expiry
        // kNow + 5 is still live on the second read.
        const CookieFileContents again =
            ReadCookieFile(CookieStore::NetscapeLine(cookie), kNow, jar);
        EXPECT_EQ(again.cookies, QList<CookieRecord>{cookie})
            << CookieStore::NetscapeLine(cookie).constData();
        EXPECT_TRUE(again.malformed.isEmpty());
    }
}

} // namespace
