#pragma once

#include <QString>

// Why the latest attempt of a CUrlSource failed, as a typed value that front ends turn into
// their own words (NetFailureText, NetFailureTextZh); nobody parses the texts.
enum class NetFailureKind {
    None,              // no failure (or no attempt was made: `tries` 0)
    BadAddress,        // the address cannot be split, or names a scheme other than http(s)
    HostNotFound,      // the host name cannot be resolved
    CouldNotConnect,   // the server refused the connection or cannot be reached
    TimedOut,          // no byte moved within the time-out
    Stopped,           // the abort check asked to stop
    HttpStatus,        // a target file was asked for and the reply's status is not 2xx
    SizeOutsideLimits, // the body (or its announced length) is outside the size limits
    FileNotWritable,   // the target file cannot be written (the answer itself stays true)
    TooManyRedirects,  // more redirects than CUrlSource::kMaxRedirects
    Tls,               // certificate or TLS handshake failure
    Transport,         // any other transport error (reply cut off, malformed reply, …)
};

struct NetFailure {
    NetFailureKind kind = NetFailureKind::None;
    // HTTP status of the final reply (HttpStatus; also kept for other kinds when known).
    int httpStatus = 0;
    // Host and port of the address being fetched when the failure happened (after
    // redirects: the hop that failed); empty when the address could not be split.
    QString host;
    int port = 0;
    // The size limit a reply broke (SizeOutsideLimits): the lower bound when `tooSmall`,
    // otherwise the upper one.
    qint64 limitBytes = 0;
    bool tooSmall = false;
    // The target file (FileNotWritable).
    QString file;
    // libcurl's own words for Transport and Tls failures (English), empty otherwise.
    QString detail;

    bool Failed() const { return kind != NetFailureKind::None; }
    // "host:port", "[v6]:port", or empty.
    QString Where() const;
};

// English reason for the command line, without a final full stop, for example
// "connection refused (127.0.0.1:1)" or "HTTP status 404 (127.0.0.1:8080)". Empty for None.
QString NetFailureText(const NetFailure &failure);
// The same in Chinese for the window, for example "无法连接服务器（127.0.0.1:1）".
QString NetFailureTextZh(const NetFailure &failure);
