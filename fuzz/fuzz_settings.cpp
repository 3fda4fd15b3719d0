// The settings loader over any file content: every record readable, the image kept byte for
// byte apart from the range rules, and a save reloads unchanged.

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "settings/SettingsBlock.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The same file is truncated and rewritten on every run, so no earlier input can leak into
    // this one.
    const QString path = FuzzFolder() + QStringLiteral("soft.dat");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    SettingsBlock block(path);
    // Any content, even empty or random bytes, must load as FileRead.
    FUZZ_CHECK(block.LoadSettings() == SettingsBlock::LoadOutcome::FileRead);
    // Kinds -1 and 24 probe just outside 0 to 23. The range checks apply only inside, but every
    // getter must still survive the kinds outside.
    for (int kind = -1; kind <= 24; ++kind) {
        const DownParams params = block.GetDownParams(kind);
        if (kind >= 0 && kind < 24) {
            FUZZ_CHECK(params.threadCount >= 1 && params.threadCount <= 15);
            FUZZ_CHECK(params.timeoutSec >= 10);
        }
        const NamingRecord naming = block.GetNaming(kind);
        FUZZ_CHECK(naming.filePrefix.size() <= 40 && !naming.filePrefix.contains(QChar(0)));
        block.OptionBits(kind);
    }
    for (const int kind : {HISTORY_ADDRESS, HISTORY_SAVE_PATH}) {
        for (const QString &entry : block.History(kind))
            FUZZ_CHECK(!entry.isEmpty() && !entry.contains(QChar(0)));
        // The history is added to before the image is taken, so the saved and reloaded image
        // includes these additions.
        block.AddHistory(kind, QStringLiteral("http://x.lofter.com/"));
    }
    const QByteArray image = block.Image();
    // The image always has BLOCK_SIZE bytes, whatever the file's size was.
    FUZZ_CHECK(image.size() == SettingsBlock::BLOCK_SIZE);
    FUZZ_CHECK(block.SaveSettings());
    SettingsBlock again(path);
    FUZZ_CHECK(again.LoadSettings() == SettingsBlock::LoadOutcome::FileRead);
    // Loading the saved image must give the same bytes back, so a save is a fixed point of load.
    FUZZ_CHECK(again.Image() == image);
    return 0;
}
