// The preferences file with its scrambled ID on line 1, as it may be left
// cut short or edited by hand: it reads to settings in range, and what the
// program writes back from them reads back as the same settings.

#include "harness.h"

#include "settings/preffile.h"
#include "settings/zorango.h"

#include "core/seams.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool sameSettings(const Preference &a, const Preference &b)
{
    return a.AppID == b.AppID && a.WindowPosLeft == b.WindowPosLeft && a.WindowPosTop == b.WindowPosTop &&
           a.SoundCheck == b.SoundCheck && a.Anime == b.Anime && a.UserName == b.UserName &&
           a.UserColor == b.UserColor && a.TimeLimit == b.TimeLimit &&
           a.OkerubashoColorJibun == b.OkerubashoColorJibun && a.OkerubashoColorAite == b.OkerubashoColorAite &&
           a.TimeLimitMode == b.TimeLimitMode && a.NokorijikanBar == b.NokorijikanBar &&
           a.KifuKiroku == b.KifuKiroku && a.BoardColorR == b.BoardColorR && a.BoardColorG == b.BoardColorG &&
           a.BoardColorB == b.BoardColorB;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::services();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString key = seams::site().scrambleKey;

    // The scramble alone, on the whole input as one line.
    const QString plain = zorango::MG_angoDecode(QString::fromUtf8(bytes), key);
    if (zorango::roundTrips(plain, key))
        fuzz::check(zorango::MG_angoDecode(zorango::MG_angoEncode(plain, key), key) == plain, "scramble round trip");

    // The file as the start-up reads it.
    const QString file = prefs::preferencesFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    fuzz::writeFile(file, bytes);
    Preference first;
    fuzz::check(prefs::MP_PrefRead(first) == prefs::ReadResult::Ready, "a readable folder never quits");
    if (first.TimeLimitMode == 0)
        fuzz::check(first.TimeLimit >= 60 && first.TimeLimit <= 1800, "time limit in range");
    else
        fuzz::check(first.TimeLimit >= 6 && first.TimeLimit <= 600, "time limit in range");
    fuzz::check(first.UserName.size() <= 12, "name cut to twelve characters");

    fuzz::check(prefs::MP_PrefWrete(first), "the settings write back");
    Preference second;
    prefs::MP_PrefRead(second);
    if (zorango::roundTrips(first.AppID, key))
        fuzz::check(sameSettings(first, second), "written settings read back the same");
    return 0;
}
