// The preferences file with its scrambled ID on line 1, as it may be left
// cut short or edited by hand: it reads to settings in range, and what the
// program writes back from them reads back as the same settings.
//
// Every input goes through the reader's and writer's in-memory steps; the
// files themselves (folders, the install ID, the atomic save) cost
// milliseconds an input, so the whole start-up read and close-down write run
// on the first inputs of a process (the seeds, and any input replayed on its
// own) and on one in 512 after, and must give the same settings and bytes.

#include "harness.h"

#include "settings/preffile.h"
#include "settings/zorango.h"

#include "core/seams.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool sameSettings(const core::Preference &a, const core::Preference &b)
{
    return a.AppID == b.AppID && a.WindowPosLeft == b.WindowPosLeft && a.WindowPosTop == b.WindowPosTop &&
           a.SoundCheck == b.SoundCheck && a.Anime == b.Anime && a.UserName == b.UserName &&
           a.UserColor == b.UserColor && a.TimeLimit == b.TimeLimit &&
           a.OkerubashoColorJibun == b.OkerubashoColorJibun && a.OkerubashoColorAite == b.OkerubashoColorAite &&
           a.TimeLimitMode == b.TimeLimitMode && a.NokorijikanBar == b.NokorijikanBar && a.KifuKiroku == b.KifuKiroku &&
           a.BoardColorR == b.BoardColorR && a.BoardColorG == b.BoardColorG && a.BoardColorB == b.BoardColorB;
}

// Whether this input also goes through the real files.
bool throughFiles(const QByteArray &bytes)
{
    static unsigned seen = 0;
    if (++seen <= 256)
        return true;
    std::uint32_t h = 2166136261u; // FNV-1a, so the choice depends on the input alone
    for (const char c : bytes)
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h % 512 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString key = core::seams::site().scrambleKey;

    // The scramble alone, on the whole input as one line.
    const QString plain = settings::zorango::MG_angoDecode(QString::fromUtf8(bytes), key);
    if (settings::zorango::roundTrips(plain, key))
        fuzz::check(settings::zorango::MG_angoDecode(settings::zorango::MG_angoEncode(plain, key), key) == plain,
                    "scramble round trip");

    // The file's bytes as the start-up reads them.
    core::Preference first;
    QString firstLine;
    const bool sound = settings::prefs::readPreferenceBytes(bytes, first, firstLine);
    fuzz::check(sound == !first.AppID.isEmpty(), "an ID is kept only from a sound line 1");
    if (first.TimeLimitMode == 0)
        fuzz::check(first.TimeLimit >= 60 && first.TimeLimit <= 1800, "time limit in range");
    else
        fuzz::check(first.TimeLimit >= 6 && first.TimeLimit <= 600, "time limit in range");
    // Characters, not UTF-16 units: twelve outside the BMP are 24 units.
    fuzz::check(first.UserName.toUcs4().size() <= 12, "name cut to twelve characters");

    // Written back as the close-down writes them, and read again.
    const QString idLine = settings::prefs::idLineToWrite(first, sound ? QString() : firstLine,
                                                          [&] { return firstLine; });
    const QByteArray written = settings::prefs::preferenceBytes(first, idLine);
    core::Preference second;
    QString secondLine;
    settings::prefs::readPreferenceBytes(written, second, secondLine);
    if (settings::zorango::roundTrips(first.AppID, key))
        fuzz::check(sameSettings(first, second), "written settings read back the same");

    if (!throughFiles(bytes))
        return 0;
    const QString file = settings::prefs::preferencesFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    fuzz::writeFile(file, bytes);
    core::Preference read;
    fuzz::check(settings::prefs::MP_PrefRead(read) == settings::prefs::ReadResult::Ready,
                "a readable folder never quits");
    fuzz::check(sameSettings(read, first), "the file reads as its bytes do");
    fuzz::check(settings::prefs::MP_PrefWrete(read), "the settings write back");
    fuzz::check(fuzz::readFile(file) == written, "the file is written as the bytes are");
    return 0;
}
