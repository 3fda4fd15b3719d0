/*
 * Keeps the settings file as a fixed-size byte image in memory and reads and writes its records in
 * place. Accessors compute a record's offset from the site kind, then read or write little-endian
 * 16-bit values and zero-terminated UTF-16 texts at fixed positions, all under mutex_.
 * LoadSettings fills the image from the file, repairs run ranges, applies defaults when nothing
 * was read and writes the result back; SaveSettings writes a snapshot of the whole image.
 */
#include "settings/SettingsBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool ValidKind(int siteKind)
{
    return siteKind >= 0 && siteKind < SettingsBlock::SITE_KINDS;
}

int DownParamsAt(int siteKind)
{
    // Example: kind 2 starts at DOWN_PARAMS_OFFSET plus twice DOWN_PARAMS_SIZE; its four values
    // then follow at +0, +2, +4 and +6.
    return SettingsBlock::DOWN_PARAMS_OFFSET + siteKind * SettingsBlock::DOWN_PARAMS_SIZE;
}

int NamingAt(int siteKind)
{
    return SettingsBlock::NAMING_OFFSET + siteKind * SettingsBlock::NAMING_SIZE;
}

// Byte offset of text field `index` (0 filePrefix ... 5 folderSuffix) inside a naming record.
int NamingTextAt(int index)
{
    // Each text field holds NAMING_TEXT_UNITS UTF-16 units of 2 bytes, so field 3 starts at 6 ×
    // NAMING_TEXT_UNITS bytes.
    return index * 2 * SettingsBlock::NAMING_TEXT_UNITS;
}

} // namespace

QString SettingsBlock::PathInFolder(const QString &folder)
{
    return QDir(folder).filePath(FileName());
}

SettingsBlock::SettingsBlock(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsBlock::ReadText(const Image_t &image, int offset, int units)
{
    QString text;
    for (int i = 0; i < units; ++i) {
        const quint16 unit = ReadU16(image, offset + 2 * i);
        // The first zero unit ends the text; a field without one is read over its whole length.
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void SettingsBlock::WriteText(Image_t &image, int offset, int units, const QString &text)
{
    // At most units − 1 characters are kept so a terminating zero always fits, and every unit
    // after the text is zeroed. Example: units 4 and "abcdef" store a, b, c and a zero.
    const int kept = static_cast<int>(std::min<qsizetype>(text.size(), units - 1));
    for (int i = 0; i < units; ++i)
        WriteU16(image, offset + 2 * i, i < kept ? text.at(i).unicode() : 0);
}

quint16 SettingsBlock::ReadU16(const Image_t &image, int offset)
{
    const auto at = static_cast<size_t>(offset);
    // The low byte comes first; the offset and the byte after it must lie inside the image.
    return static_cast<quint16>(image[at] | (image[at + 1] << 8));
}

void SettingsBlock::WriteU16(Image_t &image, int offset, quint16 value)
{
    const auto at = static_cast<size_t>(offset);
    image[at] = static_cast<unsigned char>(value & 0xFF);
    image[at + 1] = static_cast<unsigned char>(value >> 8);
}

int SettingsBlock::HistoryOffset(int kind)
{
    // Any kind other than HISTORY_ADDRESS maps to the save-path list; callers check the kind
    // first.
    return kind == HISTORY_ADDRESS ? ADDRESS_HISTORY_OFFSET : SAVE_PATH_HISTORY_OFFSET;
}

void SettingsBlock::ApplyRangeRulesLocked()
{
    // Called with mutex_ held. Only worker count and time-out are repaired; the size limits are
    // kept as stored. Example: a stored count of 0 becomes 5 and a time-out of 5 becomes 30.
    for (int kind = 0; kind < SITE_KINDS; ++kind) {
        const int at = DownParamsAt(kind);
        DownParams params;
        params.threadCount = ReadU16(image_, at + 4);
        params.timeoutSec = ReadU16(image_, at + 6);
        params = WithRunRanges(params);
        WriteU16(image_, at + 4, params.threadCount);
        WriteU16(image_, at + 6, params.timeoutSec);
    }
}

void SettingsBlock::ApplyDefaultsLocked()
{
    for (int kind = 0; kind < SITE_KINDS; ++kind) {
        const int at = NamingAt(kind);
        // This runs only after the image was zero-filled and overwrites the option bits of every
        // kind; kinds 8 and 17 also get their own naming defaults.
        quint16 bits = OPT_OPEN_FOLDER;
        if (kind == 7)
            bits |= OPT_LARGE_PICS | OPT_FIX_ORDER;
        if (kind == 11 || kind == 16)
            bits |= OPT_FIX_ORDER;
        WriteU16(image_, at + NAMING_OPTION_BITS_AT, bits);
        if (kind == 8)
            image_[static_cast<size_t>(at + NAMING_FILE_MODE_AT)] = NAME_BY_NUMBER;
        if (kind == 17)
            WriteText(image_, at + NamingTextAt(0), NAMING_TEXT_UNITS, QStringLiteral("?2) "));
    }
}

SettingsBlock::LoadOutcome SettingsBlock::LoadSettings()
{
    LoadOutcome outcome = LoadOutcome::FileMissing;
    {
        // The lock lives in this inner scope only, because SaveSettings takes mutex_ again through
        // Image() and std::mutex does not allow a second lock from the same thread.
        std::lock_guard lock(mutex_);
        // Zeroing first leaves every byte a short file does not cover at 0; bytes beyond
        // BLOCK_SIZE in a long file are ignored.
        image_.fill(0);
        QFile file(filePath_);
        if (file.open(QIODevice::ReadOnly)) {
            outcome = LoadOutcome::FileRead;
            qint64 total = 0;
            // QFile::read may return fewer bytes than asked, so reading repeats until end of file
            // or BLOCK_SIZE.
            while (total < BLOCK_SIZE) {
                const qint64 got =
                    file.read(reinterpret_cast<char *>(image_.data()) + total, BLOCK_SIZE - total);
                if (got < 0) {
                    outcome = LoadOutcome::FileUnreadable;
                    break;
                }
                if (got == 0)
                    break;
                total += got;
            }
        } else if (QFileInfo(filePath_).exists()) {
            outcome = LoadOutcome::FileUnreadable;
        }
        // A read error part-way discards what was read, so the defaults below start from zeros.
        if (outcome == LoadOutcome::FileUnreadable)
            image_.fill(0);
        ApplyRangeRulesLocked();
        if (outcome != LoadOutcome::FileRead)
            ApplyDefaultsLocked();
    }
    // A file that exists but cannot be read may still hold the user's settings: keep it.
    if (outcome != LoadOutcome::FileUnreadable)
        SaveSettings();
    return outcome;
}

bool SettingsBlock::SaveSettings() const
{
    // saveMutex_ keeps two saves from writing the file at once; Image() takes its snapshot under
    // mutex_, so changes made during the write go into the next save. QSaveFile writes a temporary
    // file and commit replaces the old one; a short write cancels and keeps the old file.
    std::lock_guard saveLock(saveMutex_);
    const QByteArray bytes = Image();
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

DownParams SettingsBlock::GetDownParams(int siteKind) const
{
    // An invalid kind gives all zeros. Values come back as stored, since SetDownParams does not
    // apply the run ranges.
    if (!ValidKind(siteKind))
        return {};
    std::lock_guard lock(mutex_);
    const int at = DownParamsAt(siteKind);
    DownParams params;
    params.minSizeK = ReadU16(image_, at);
    params.maxSizeK = ReadU16(image_, at + 2);
    params.threadCount = ReadU16(image_, at + 4);
    params.timeoutSec = ReadU16(image_, at + 6);
    return params;
}

void SettingsBlock::SetDownParams(int siteKind, const DownParams &params)
{
    if (!ValidKind(siteKind))
        return;
    std::lock_guard lock(mutex_);
    const int at = DownParamsAt(siteKind);
    WriteU16(image_, at, params.minSizeK);
    WriteU16(image_, at + 2, params.maxSizeK);
    WriteU16(image_, at + 4, params.threadCount);
    WriteU16(image_, at + 6, params.timeoutSec);
}

NamingRecord SettingsBlock::GetNaming(int siteKind) const
{
    if (!ValidKind(siteKind))
        return {};
    std::lock_guard lock(mutex_);
    const int at = NamingAt(siteKind);
    NamingRecord record;
    QString *const texts[] = {&record.filePrefix, &record.fileSuffix,   &record.replaceFrom,
                              &record.replaceTo,  &record.folderPrefix, &record.folderSuffix};
    for (int i = 0; i < 6; ++i)
        *texts[i] = ReadText(image_, at + NamingTextAt(i), NAMING_TEXT_UNITS);
    record.optionBits = ReadU16(image_, at + NAMING_OPTION_BITS_AT);
    record.fileNameMode = image_[static_cast<size_t>(at + NAMING_FILE_MODE_AT)];
    record.folderNameMode = image_[static_cast<size_t>(at + NAMING_FOLDER_MODE_AT)];
    return record;
}

void SettingsBlock::SetNaming(int siteKind, const NamingRecord &record)
{
    if (!ValidKind(siteKind))
        return;
    std::lock_guard lock(mutex_);
    const int at = NamingAt(siteKind);
    const QString *const texts[] = {&record.filePrefix, &record.fileSuffix,   &record.replaceFrom,
                                    &record.replaceTo,  &record.folderPrefix, &record.folderSuffix};
    // A text equal to the stored one is left as it is, bytes after its NUL included, so a
    // record written back unchanged leaves the image byte for byte as it was.
    for (int i = 0; i < 6; ++i) {
        if (ReadText(image_, at + NamingTextAt(i), NAMING_TEXT_UNITS) != *texts[i])
            WriteText(image_, at + NamingTextAt(i), NAMING_TEXT_UNITS, *texts[i]);
    }
    WriteU16(image_, at + NAMING_OPTION_BITS_AT, record.optionBits);
    image_[static_cast<size_t>(at + NAMING_FILE_MODE_AT)] = record.fileNameMode;
    image_[static_cast<size_t>(at + NAMING_FOLDER_MODE_AT)] = record.folderNameMode;
}

quint16 SettingsBlock::OptionBits(int siteKind) const
{
    if (!ValidKind(siteKind))
        return 0;
    std::lock_guard lock(mutex_);
    return ReadU16(image_, NamingAt(siteKind) + NAMING_OPTION_BITS_AT);
}

void SettingsBlock::SetOptionBits(int siteKind, quint16 bits)
{
    if (!ValidKind(siteKind))
        return;
    std::lock_guard lock(mutex_);
    WriteU16(image_, NamingAt(siteKind) + NAMING_OPTION_BITS_AT, bits);
}

bool SettingsBlock::AddHistory(int kind, const QString &text)
{
    if (kind != HISTORY_ADDRESS && kind != HISTORY_SAVE_PATH)
        return false;
    // A text of HISTORY_ENTRY_UNITS units or more is refused rather than cut, since WriteText
    // keeps at most one unit fewer.
    if (text.isEmpty() || text.size() >= HISTORY_ENTRY_UNITS)
        return false;
    std::lock_guard lock(mutex_);
    const int base = HistoryOffset(kind);
    for (int i = 0; i < HISTORY_ENTRIES; ++i) {
        const QString entry = ReadText(image_, base + i * HISTORY_ENTRY_SIZE, HISTORY_ENTRY_UNITS);
        // A duplicate, ignoring case, is refused and leaves the list order unchanged.
        if (entry.compare(text, Qt::CaseInsensitive) == 0)
            return false;
    }
    unsigned char *const first = image_.data() + base;
    // The regions overlap, so memmove is needed; slots 0 to N−2 move down one, the last slot is
    // dropped, and slot 0 takes the new text, so the newest comes first.
    std::memmove(first + HISTORY_ENTRY_SIZE, first, (HISTORY_ENTRIES - 1) * HISTORY_ENTRY_SIZE);
    WriteText(image_, base, HISTORY_ENTRY_UNITS, text);
    return true;
}

QString SettingsBlock::HistoryEntry(int kind, int entry) const
{
    if ((kind != HISTORY_ADDRESS && kind != HISTORY_SAVE_PATH) || entry < 0 ||
        entry >= HISTORY_ENTRIES)
        return {};
    std::lock_guard lock(mutex_);
    return ReadText(image_, HistoryOffset(kind) + entry * HISTORY_ENTRY_SIZE, HISTORY_ENTRY_UNITS);
}

QStringList SettingsBlock::History(int kind) const
{
    QStringList texts;
    if (kind != HISTORY_ADDRESS && kind != HISTORY_SAVE_PATH)
        return texts;
    std::lock_guard lock(mutex_);
    for (int i = 0; i < HISTORY_ENTRIES; ++i) {
        QString entry =
            ReadText(image_, HistoryOffset(kind) + i * HISTORY_ENTRY_SIZE, HISTORY_ENTRY_UNITS);
        // Empty slots are skipped, so a position in this list need not equal the slot number.
        if (!entry.isEmpty())
            texts.append(std::move(entry));
    }
    return texts;
}

QByteArray SettingsBlock::Image() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(reinterpret_cast<const char *>(image_.data()), BLOCK_SIZE);
}
