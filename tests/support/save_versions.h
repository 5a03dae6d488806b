#pragma once
// The contents the save writer (qvo-save-writer) gives each of the program's
// files at version n, so the kill test can tell whether a file it finds is
// one whole version.

#include "core/preference.h"
#include "records/boards_file.h"
#include "records/results.h"

namespace testing_support::saves {

// A well-formed ID (R and 13 capital letters) that names version n; the
// reader does not take a stored ID of any other form.
inline QString appId(int n)
{
    QString letters;
    for (int i = 0; i < 13; ++i, n /= 26)
        letters.prepend(QChar(u'A' + n % 26));
    return QLatin1Char('R') + letters;
}

inline core::Preference preferences(int n)
{
    core::Preference p;
    p.AppID = appId(n);
    p.WindowPosLeft = n;
    p.WindowPosTop = n;
    p.SoundCheck = 1;
    p.Anime = 1;
    p.KiokuUserName = QStringLiteral("v%1").arg(n % 1000);
    p.UserName = p.KiokuUserName;
    p.UserColor = QStringLiteral("000000255");
    p.TimeLimit = 600;
    p.NokorijikanBar = n;
    p.KifuKiroku = 2;
    p.BoardColorR = n % 256;
    p.BoardColorG = 124;
    p.BoardColorB = 175;
    return p;
}

// Game n recorded against one of seven opponents; the results file after
// games 1..n (resultsAfter) is one whole version.
struct ResultGame {
    QString appId;
    QString name;
    int code;
};
inline ResultGame resultGame(int n) { return {appId(n % 7), QStringLiteral("名前%1").arg(n % 7), n % 3}; }
inline records::SeisekiTable resultsAfter(int n, int copies = 1)
{
    records::SeisekiTable t;
    for (int c = 0; c < copies; ++c) {
        for (int i = 1; i <= n; ++i) {
            const ResultGame g = resultGame(i);
            records::recordGame(t, g.appId, g.name, g.code);
        }
    }
    return t;
}

inline records::BoardDictionary boards(int n)
{
    records::BoardDictionary d;
    d.insert(QStringLiteral("version"), QString::number(n));
    for (int i = 0; i <= n % 30; ++i)
        d.insert(QStringLiteral("盤%1").arg(i), QStringLiteral("%1,").arg(n).repeated(100) + QStringLiteral(" 144,"));
    return d;
}

inline QString kifu() { return QStringLiteral("f5d6c3d3c4f4f6f3e6e7d7c5b6e3"); }
inline QString players() { return QStringLiteral("black\twhite"); }

} // namespace testing_support::saves
