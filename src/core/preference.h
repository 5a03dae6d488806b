#pragma once
// The one settings record of the run, held by the global module. A plain
// record: every subsystem reads and writes its fields directly.

#include <QString>

#include <cstdint>

namespace core {

class Preference {
public:
    std::int32_t SoundCheck = 0;
    QString AppID;
    std::int32_t WindowPosLeft = 0;
    std::int32_t WindowPosTop = 0;
    std::int32_t Anime = 0;
    QString UserName;
    QString UserColor;
    std::int32_t TimeLimit = 0;
    std::int32_t OkerubashoColorJibun = 0;
    std::int32_t OkerubashoColorAite = 0;
    QString TrueID;
    std::int32_t TimeLimitMode = 0;
    std::int32_t NokorijikanBar = 0;
    std::int32_t KifuKiroku = 0;
    QString CPUID;
    QString CPUTrueID;
    QString KiokuUserName;
    std::int32_t BoardColorR = 0;
    std::int32_t BoardColorG = 0;
    std::int32_t BoardColorB = 0;
    // Held in memory only; never written to any file.
    QString Pass;
    QString Mail;
};

} // namespace core
