#pragma once
// Fakes for the seams, and a fixture that installs them over temp folders so
// a test never touches the real home, shows a modal box or plays a sound.

#include "core/seams.h"

#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

namespace testing_support {

class FakeClock final : public core::seams::Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3));
    std::int64_t tickCount = 0;
    QDateTime now() const override { return current; }
    std::int64_t ticks() const override { return tickCount; }
    void advanceMs(qint64 ms)
    {
        current = current.addMSecs(ms);
        tickCount += ms * 60 / 1000;
    }
};

// Answers draws from a script; once the script is spent it returns lo (or 0.0).
// Every draw is recorded with its range so tests can check how many were made.
class ScriptedRandom final : public core::seams::Random {
public:
    struct Draw {
        int lo, hi; // both 0 for real()
        bool isReal;
    };
    std::deque<double> reals;
    std::deque<int> ints;
    std::vector<Draw> draws;
    double real() override
    {
        draws.push_back({0, 0, true});
        if (reals.empty())
            return 0.0;
        const double r = reals.front();
        reals.pop_front();
        return r;
    }
    int inRange(int lo, int hi) override
    {
        draws.push_back({lo, hi, false});
        if (ints.empty())
            return lo;
        const int v = ints.front();
        ints.pop_front();
        return v;
    }
};

class RecordingPresenter final : public core::seams::Presenter {
public:
    struct Shown {
        QWidget *parent;
        core::seams::Box box;
    };
    std::vector<Shown> shown;
    // Answers to give, in order; once spent every box gets 0 (its default).
    std::deque<int> answers;
    int show(QWidget *parent, const core::seams::Box &box) override
    {
        if (box.closer && box.closer->closed())
            return -1; // taken down before it came up
        shown.push_back({parent, box});
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // How many boxes with this message were shown. Counting all boxes would
    // also count a deferred notice whose timer happened to fire meanwhile.
    int countOf(const QString &message) const
    {
        int n = 0;
        for (const Shown &s : shown)
            n += s.box.message == message ? 1 : 0;
        return n;
    }
};

// Shows the program's deferred message box (the one its message timer would
// show a moment later) now, if one is waiting. A test that counts boxes
// calls it first, so the count does not depend on whether the timer has
// fired yet.
void showDeferredBox();

class CountingBeeper final : public core::seams::Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class FakeSoundPlayer final : public core::seams::SoundPlayer {
public:
    struct Played {
        QString path;
        int volume;
    };
    std::vector<Played> played;
    bool succeed = true;
    bool play(const QString &path, int volume) override
    {
        played.push_back({path, volume});
        return succeed;
    }
};

class FakeColorPicker final : public core::seams::ColorPicker {
public:
    bool accept = true;
    QColor answer = QColor(10, 20, 30);
    int asked = 0;
    bool pick(QWidget *, const QString &, QColor &color) override
    {
        ++asked;
        if (!accept)
            return false;
        color = answer;
        return true;
    }
};

class FakeDesktop final : public core::seams::Desktop {
public:
    std::vector<QUrl> opened;
    std::vector<QString> revealed;
    bool succeed = true;
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return succeed;
    }
    bool revealFolder(const QString &path) override
    {
        revealed.push_back(path);
        return succeed;
    }
};

class TempFolders final : public core::seams::Folders {
public:
    explicit TempFolders(const QString &root);
    QString root;
    QString prefs, docs, app, res;
    QString preferences() const override { return prefs; }
    QString documents() const override { return docs; }
    QString application() const override { return app; }
    QString resources() const override { return res; }
};

// Installs fakes over a fresh temp folder for the life of the object and
// puts the previous services back afterwards. Members are public so a test
// can script them.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<CountingBeeper> beeper;
    std::shared_ptr<FakeSoundPlayer> sound;
    std::shared_ptr<FakeColorPicker> colorPicker;
    std::shared_ptr<FakeDesktop> desktop;
    std::shared_ptr<TempFolders> folders;
    // Scripts for the next generators handed out; each new owner takes the
    // front one, or a fresh empty ScriptedRandom when none is queued.
    std::deque<std::unique_ptr<ScriptedRandom>> randoms;
    // Raw pointers of every generator handed out, in order.
    std::vector<ScriptedRandom *> handedOut;

    core::seams::Services &current();

private:
    core::seams::Services previous_;
};

} // namespace testing_support
