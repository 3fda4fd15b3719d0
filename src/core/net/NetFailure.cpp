/*
 * Turns a NetFailure into a one-line message in English or Chinese. The kind picks a fixed phrase;
 * some kinds add the status, the size limit or the file, and most append the failing host and port
 * from Where(). Only the English text adds libcurl's detail for Tls and Transport.
 */
#include "net/NetFailure.h"

namespace {

// Chinese uses full-width parentheses with no space before them, English a space and ASCII
// parentheses. The result is empty without a host, so no message ends in empty brackets.
QString Suffix(const NetFailure &f, bool chinese)
{
    const QString where = f.Where();
    if (where.isEmpty())
        return {};
    return chinese ? QStringLiteral("（%1）").arg(where) : QStringLiteral(" (%1)").arg(where);
}

} // namespace

QString NetFailure::Where() const
{
    if (host.isEmpty())
        return {};
    // Any colon in an unbracketed host marks an IPv6 literal: "::1" with port 8080 gives
    // "[::1]:8080". A host already in brackets is used as it is.
    const QString shown = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                              ? QStringLiteral("[%1]").arg(host)
                              : host;
    // With a port of 0 or below, only the host is shown.
    return port > 0 ? QStringLiteral("%1:%2").arg(shown).arg(port) : shown;
}

QString NetFailureText(const NetFailure &f)
{
    const QString at = Suffix(f, false);
    switch (f.kind) {
    case NetFailureKind::None:
        return {};
    case NetFailureKind::BadAddress:
        return QStringLiteral("not a usable http or https address");
    case NetFailureKind::HostNotFound:
        return QStringLiteral("host not found") + at;
    case NetFailureKind::CouldNotConnect:
        return QStringLiteral("connection refused") + at;
    case NetFailureKind::TimedOut:
        return QStringLiteral("timed out") + at;
    case NetFailureKind::Stopped:
        return QStringLiteral("stopped");
    case NetFailureKind::HttpStatus:
        // The status goes in through arg before the suffix is appended, so a "%" inside the host
        // is never read as a placeholder.
        return QStringLiteral("HTTP status %1").arg(f.httpStatus) + at;
    case NetFailureKind::SizeOutsideLimits:
        return (f.tooSmall ? QStringLiteral("smaller than the lower size limit of %1 bytes")
                           : QStringLiteral("larger than the size limit of %1 bytes"))
                   .arg(f.limitBytes) +
               at;
    case NetFailureKind::FileNotWritable:
        // No host suffix: the fault is in the local file, not on the server.
        return QStringLiteral("cannot write the file %1").arg(f.file);
    case NetFailureKind::TooManyRedirects:
        return QStringLiteral("too many redirects") + at;
    case NetFailureKind::Tls:
        return QStringLiteral("secure connection failed") + at +
               (f.detail.isEmpty() ? QString() : QStringLiteral(": ") + f.detail);
    case NetFailureKind::Transport:
        return QStringLiteral("transfer failed") + at +
               (f.detail.isEmpty() ? QString() : QStringLiteral(": ") + f.detail);
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it falls
    // back to the generic transport phrase.
    return QStringLiteral("transfer failed") + at;
}

QString NetFailureTextZh(const NetFailure &f)
{
    const QString at = Suffix(f, true);
    switch (f.kind) {
    case NetFailureKind::None:
        return {};
    case NetFailureKind::BadAddress:
        return QStringLiteral("地址无效");
    case NetFailureKind::HostNotFound:
        return QStringLiteral("找不到服务器") + at;
    case NetFailureKind::CouldNotConnect:
        return QStringLiteral("无法连接服务器") + at;
    case NetFailureKind::TimedOut:
        return QStringLiteral("连接超时") + at;
    case NetFailureKind::Stopped:
        return QStringLiteral("已终止");
    case NetFailureKind::HttpStatus:
        return QStringLiteral("服务器回答状态%1").arg(f.httpStatus) + at;
    case NetFailureKind::SizeOutsideLimits:
        return (f.tooSmall ? QStringLiteral("文件小于下限%1字节")
                           : QStringLiteral("文件超过上限%1字节"))
                   .arg(f.limitBytes) +
               at;
    case NetFailureKind::FileNotWritable:
        return QStringLiteral("无法写入文件%1").arg(f.file);
    case NetFailureKind::TooManyRedirects:
        return QStringLiteral("重定向次数过多") + at;
    case NetFailureKind::Tls:
        // The English detail is left out of the Chinese text, here and for Transport.
        return QStringLiteral("安全连接失败") + at;
    case NetFailureKind::Transport:
        return QStringLiteral("网络传输出错") + at;
    }
    // The same fallback as the English text, for values outside the enumerators.
    return QStringLiteral("网络传输出错") + at;
}
