#pragma once
// A main window stand-in for the shell's tests: scripted session state and a
// record of everything sent to the lounge. Installed for the life of the
// object; the previous host comes back afterwards.

#include "app/shellhost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace testing_support {

class FakeShellHost final : public core::ShellHost {
public:
    struct Sent {
        QString kind; // "leave match", "rename", "disconnect", "property"
        QString text;
    };

    int state = 0;
    // What the match flow answers when asked to leave the match.
    bool matchOn = false;
    bool cpu = false;
    bool loggedInFlag = false;
    bool toggleDown = false;
    bool connected = false;
    bool windowExists = true;
    int page = -1;
    QString registrationName;
    int forgotten = 0;
    std::vector<Sent> sent;
    int windowsMade = 0;
    // A window of the test's own to stand for the main window.
    QPointer<QWidget> external;

    QWidget *mainWindow() override
    {
        if (external)
            return external;
        if (!window_) {
            window_ = new QWidget();
            ++windowsMade;
        }
        windowExists = true;
        return window_;
    }
    QWidget *existingMainWindow() override
    {
        if (external)
            return external;
        return windowExists ? mainWindow() : nullptr;
    }
    int playState() override { return state; }
    bool computerMode() override { return cpu; }
    bool loggedIn() override { return loggedInFlag; }
    bool loginToggleDown() override { return toggleDown; }
    void showPage(int p) override { page = p; }
    void setRegistrationName(const QString &n) override { registrationName = n; }
    void propertyChange(bool hide) override { sent.push_back({QStringLiteral("property"), hide ? "1" : "0"}); }
    void forgetTemporaryName() override { ++forgotten; }
    bool loungeConnected() override { return connected; }
    void sendRename(const QString &t) override { sent.push_back({QStringLiteral("rename"), t}); }
    void disconnectLounge() override
    {
        sent.push_back({QStringLiteral("disconnect"), QString()});
        connected = false;
    }
    bool leaveMatch() override
    {
        sent.push_back({QStringLiteral("leave match"), QString()});
        return matchOn;
    }

    ~FakeShellHost() override { delete window_; }

private:
    QPointer<QWidget> window_;
};

// Installs a FakeShellHost for a test's scope.
class ScopedFakeHost {
public:
    ScopedFakeHost() : host(std::make_shared<FakeShellHost>()) { previous_ = core::setHost(host); }
    ~ScopedFakeHost() { core::setHost(previous_); }
    ScopedFakeHost(const ScopedFakeHost &) = delete;
    ScopedFakeHost &operator=(const ScopedFakeHost &) = delete;
    std::shared_ptr<FakeShellHost> host;
    FakeShellHost *operator->() { return host.get(); }

private:
    std::shared_ptr<core::ShellHost> previous_;
};

} // namespace testing_support
