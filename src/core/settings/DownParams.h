#pragma once

#include <QtGlobal>

// Download parameters of one site kind, as stored in soft.dat (8 bytes, four little-endian
// 16-bit values in this order). A plain value: SettingsBlock hands out copies.
struct DownParams {
    quint16 minSizeK = 0;    // smallest picture kept, KiB
    quint16 maxSizeK = 0;    // largest picture kept, KiB; 0 = no limit
    quint16 threadCount = 0; // picture workers, 1 to 15
    quint16 timeoutSec = 0;  // read time-out in seconds, at least 10

    friend bool operator==(const DownParams &, const DownParams &) = default;
};

// The ranges a run may use. The settings dialog refuses values outside them; the settings
// loader and the runs replace such values with the defaults.
inline constexpr quint16 kMinThreadCount = 1;
inline constexpr quint16 kMaxThreadCount = 15;
inline constexpr quint16 kMinTimeoutSec = 10;
inline constexpr quint16 kDefaultThreadCount = 5;
inline constexpr quint16 kDefaultTimeoutSec = 30;

constexpr bool IsValidThreadCount(quint16 count)
{
    return count >= kMinThreadCount && count <= kMaxThreadCount;
}
constexpr bool IsValidTimeout(quint16 seconds)
{
    return seconds >= kMinTimeoutSec;
}

// `params` with a worker count outside 1 to 15 replaced by 5 and a time-out below 10 s by 30 s;
// the size limits are kept.
constexpr DownParams WithRunRanges(DownParams params)
{
    if (!IsValidThreadCount(params.threadCount))
        params.threadCount = kDefaultThreadCount;
    if (!IsValidTimeout(params.timeoutSec))
        params.timeoutSec = kDefaultTimeoutSec;
    return params;
}
