// qvo-save-writer ROOT KIND [COUNT]: writes one of the program's files
// through the program's own writer again and again, version 1, 2, 3 ...
// under the Preferences and Documents folders of ROOT, until it is killed
// (or, with COUNT, until version COUNT is written; it then ends with status
// 0). It prints "ready" once the first version is on disk. The kill test
// kills it at random moments and checks what it left; two copies of it with
// a COUNT share one results file as two copies of the program do.
//
// KIND: preferences, results (one more recorded game per version, each
// written before the next), boards, kifu (a game-record line and a WTHOR
// record per version; with COUNT every game is on disk before it ends),
// results-at-once (games handed to the results writer as a game end does,
// nothing waited for; it prints "from N", N the games the file held at its
// start, and after COUNT "done", then waits to be killed, its results
// writer still at work), or hold-results-lock (takes the
// results file's lock file, prints "ready" and waits to be killed, so that
// it leaves the lock of a killed copy behind).
//
// With QVO_NO_FILE_ATTRIBUTES set, it runs as on a file system that keeps
// no extended attributes.

#include "core/errors.h"
#include "core/file_attributes.h"
#include "records/data_files.h"
#include "settings/preffile.h"
#include "support/fakes.h"
#include "support/save_versions.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace testing_support;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qvo-save-writer ROOT "
                             "preferences|results|boards|kifu|results-at-once|hold-results-lock [COUNT]\n");
        return 2;
    }
    core::seams::Services s = core::seams::defaultServices();
    s.clock = std::make_shared<FakeClock>();
    s.presenter = std::make_shared<RecordingPresenter>();
    s.beeper = std::make_shared<CountingBeeper>();
    s.sound = std::make_shared<FakeSoundPlayer>();
    s.desktop = std::make_shared<FakeDesktop>();
    s.folders = std::make_shared<TempFolders>(QString::fromLocal8Bit(argv[1]));
    core::seams::setServices(std::move(s));
    if (qEnvironmentVariableIsSet("QVO_NO_FILE_ATTRIBUTES"))
        core::fileAttributes::setUsable(false);

    const char *kind = argv[2];
    const int count = argc == 4 ? std::atoi(argv[3]) : 0;
    records::DataFiles files;
    if (!std::strcmp(kind, "hold-results-lock")) {
        QDir().mkpath(QFileInfo(records::DataFiles::resultsFilePath()).path());
        QLockFile lock(records::DataFiles::resultsFilePath() + QStringLiteral(".lock"));
        if (!lock.tryLock(10000))
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    // Killed and started again, it goes on from the games the results file
    // holds once the program's start has merged what a killed run left, so
    // the file is always games 1..n; "results" with a COUNT records games
    // 1..COUNT, as every copy of the program records its own games.
    int firstGame = 0;
    const bool atOnce = !std::strcmp(kind, "results-at-once");
    if ((!std::strcmp(kind, "results") && count == 0) || atOnce) {
        records::SeisekiTable table;
        files.MP_SeisekiRead(table);
        for (const QStringList &row : std::as_const(table))
            firstGame += row.value(records::SeisekiColumn::Games).toInt();
        if (atOnce) {
            std::printf("from %d\n", firstGame);
            std::fflush(stdout);
        }
    }
    auto writeVersion = [&](int n) -> bool {
        if (!std::strcmp(kind, "preferences"))
            return settings::prefs::MP_PrefWrete(saves::preferences(n));
        if (!std::strcmp(kind, "results")) {
            // As in the program: a write that found the file locked for too
            // long keeps its games for the next one; the last tries on.
            const saves::ResultGame g = saves::resultGame(firstGame + n);
            if (!files.recordResult(g.appId, g.name, g.code))
                return false;
            for (int tries = n == count ? 20 : 1; tries > 0; --tries)
                if (files.MP_SeisekiWrite())
                    return true;
            return n != count;
        }
        if (!std::strcmp(kind, "boards")) {
            const records::BoardDictionary d = saves::boards(n);
            return files.MP_OriginalBoardWrite(&d);
        }
        if (!std::strcmp(kind, "kifu")) {
            files.MP_KifuWrite(saves::kifu(), saves::players(), 2);
            // As at the close: the last tries on while another copy holds
            // the files a long while.
            for (int tries = n == count ? 20 : 0; tries > 0 && files.kifuPending(); --tries)
                files.writePendingKifu();
            return n != count || !files.kifuPending();
        }
        if (atOnce) {
            const saves::ResultGame g = saves::resultGame(firstGame + n);
            if (!files.recordResult(g.appId, g.name, g.code))
                return false;
            std::printf("%d\n", n);
            std::fflush(stdout);
            return true;
        }
        return false;
    };
    try {
        if (!std::strcmp(kind, "preferences")) {
            core::Preference p;
            settings::prefs::MP_PrefRead(p); // makes the folders and the install ID
        }
        for (int n = 1;; ++n) {
            if (!writeVersion(n)) {
                std::fprintf(stderr, "qvo-save-writer: version %d of %s was not written\n", n, kind);
                return 1;
            }
            if (n == 1) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
            if (n == count && atOnce) {
                std::printf("done\n");
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(1);
            }
            if (n == count)
                return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvo-save-writer: %s\n", e.what());
        return 1;
    }
}
