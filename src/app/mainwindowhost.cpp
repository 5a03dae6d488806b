#include "app/menubar.h"
#include "app/shellhost.h"

#include <QMainWindow>
#include <QPointer>

namespace app {

namespace {

// Stands in for the main window until it joins the program.
class PlaceholderHost final : public ShellHost {
public:
    QWidget *mainWindow() override
    {
        if (!window_) {
            window_ = new QMainWindow();
            window_->setWindowTitle(QStringLiteral("Quelvar Online"));
            window_->setMenuBar(Menu::instance());
            window_->resize(640, 480);
            window_->show();
        }
        return window_;
    }
    QWidget *existingMainWindow() override { return window_; }
    int playState() override { return 0; }
    QString sessionId() override { return {}; }
    QString ownMemberId() override { return {}; }
    bool computerMode() override { return false; }
    bool loggedIn() override { return false; }
    bool loginToggleDown() override { return false; }
    void showPage(int) override {}
    void setRegistrationName(const QString &) override {}
    void propertyChange(bool) override {}
    void forgetTemporaryName() override {}
    bool loungeConnected() override { return false; }
    void sendData(const QString &) override {}
    void sendRename(const QString &) override {}
    void disconnectLounge() override {}

private:
    QPointer<QMainWindow> window_;
};

} // namespace

std::shared_ptr<ShellHost> makeProductionHost() { return std::make_shared<PlaceholderHost>(); }

} // namespace app
