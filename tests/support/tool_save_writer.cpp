// qvo-save-writer ROOT KIND: writes one of the program's files through the
// program's own writer again and again, version 1, 2, 3 ... under the
// Preferences and Documents folders of ROOT, until it is killed. It prints
// "ready" once the first version is on disk. The kill test kills it at
// random moments and checks what it left.
//
// KIND: preferences, results, boards, kifu (a game-record line and a WTHOR
// record per version).

#include "core/errors.h"
#include "records/data_files.h"
#include "settings/preffile.h"
#include "support/fakes.h"
#include "support/save_versions.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace testing_support;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvo-save-writer ROOT preferences|results|boards|kifu\n");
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

    const char *kind = argv[2];
    records::DataFiles files;
    auto writeVersion = [&](int n) -> bool {
        if (!std::strcmp(kind, "preferences"))
            return settings::prefs::MP_PrefWrete(saves::preferences(n));
        if (!std::strcmp(kind, "results"))
            return files.MP_SeisekiWrite(saves::results(n));
        if (!std::strcmp(kind, "boards")) {
            const records::BoardDictionary d = saves::boards(n);
            return files.MP_OriginalBoardWrite(&d);
        }
        if (!std::strcmp(kind, "kifu")) {
            files.MP_KifuWrite(saves::kifu(), saves::players(), 2);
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
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvo-save-writer: %s\n", e.what());
        return 1;
    }
}
