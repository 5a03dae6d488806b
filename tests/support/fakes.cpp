/*
 * Builds the fixture that replaces the program's seams with fakes. FakeServices creates each fake,
 * roots TempFolders in its own QTemporaryDir, installs the set as the current services, and keeps
 * the previous set to put back on destruction. Random generators are handed out on demand from
 * queued scripts, and showDeferredBox fires a pending message-timer box at once.
 */
#include "support/fakes.h"

#include "core/global.h"

#include <QDir>

namespace testing_support {

TempFolders::TempFolders(const QString &r) : root(r)
{
    prefs = root + QStringLiteral("/home/.config");
    docs = root + QStringLiteral("/home/Documents");
    app = root + QStringLiteral("/app");
    // Resources point at the source tree, not the temp folder, so the real resource files are
    // read.
    res = QStringLiteral(QVO_SOURCE_RESOURCES_DIR);
    QDir().mkpath(prefs);
    QDir().mkpath(docs);
    QDir().mkpath(app);
}

FakeServices::FakeServices()
{
    clock = std::make_shared<FakeClock>();
    presenter = std::make_shared<RecordingPresenter>();
    beeper = std::make_shared<CountingBeeper>();
    sound = std::make_shared<FakeSoundPlayer>();
    colorPicker = std::make_shared<FakeColorPicker>();
    desktop = std::make_shared<FakeDesktop>();
    // dir is a member built before this body runs, so its path already exists here.
    folders = std::make_shared<TempFolders>(dir.path());

    core::seams::Services s;
    s.clock = clock;
    // Captures this: each call takes the front queued script, or an empty one, and records its raw
    // pointer in handedOut before ownership moves to the caller.
    s.makeRandom = [this]() -> std::unique_ptr<core::seams::Random> {
        std::unique_ptr<ScriptedRandom> r;
        if (!randoms.empty()) {
            r = std::move(randoms.front());
            randoms.pop_front();
        } else {
            r = std::make_unique<ScriptedRandom>();
        }
        handedOut.push_back(r.get());
        return r;
    };
    s.presenter = presenter;
    s.beeper = beeper;
    s.sound = sound;
    s.colorPicker = colorPicker;
    s.desktop = desktop;
    s.folders = folders;
    s.site = core::seams::SiteSettings::fromEnvironment();
    // Overrides whatever host the environment gave with the loopback address.
    s.site.makerHost = QStringLiteral("127.0.0.1");
    previous_ = core::seams::setServices(std::move(s));
}

FakeServices::~FakeServices()
{
    // A deferred message box of this test must not open in the next one,
    // after the fakes it would show through are gone.
    if (core::myGlobal::MsgPrintClass *pending = core::myGlobal::g_MsgTimer())
        pending->stop();
    // Put back only after the pending timer is stopped, so nothing fires through the outgoing
    // fakes.
    core::seams::setServices(std::move(previous_));
}

void showDeferredBox()
{
    core::myGlobal::MsgPrintClass *pending = core::myGlobal::g_MsgTimer();
    // Only an active timer has a box waiting; its action runs at once instead of on the timer.
    if (pending && pending->isActive())
        pending->Event_Action();
}

core::seams::Services &FakeServices::current() { return core::seams::services(); }

} // namespace testing_support
