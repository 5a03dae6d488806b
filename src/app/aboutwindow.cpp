#include "app/aboutwindow.h"

#include "app/versioncheck.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "core/seams.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTcpSocket>

namespace app {

namespace {

QPointer<applemenu> &current()
{
    static QPointer<applemenu> w;
    return w;
}

const int kWidth = 376;
const int kHeight = 255;

QString makerPageItem() { return QStringLiteral("Harnwick HPへ"); }

// Counts a running handler so the window outlives it.
class BusyScope {
public:
    explicit BusyScope(int &n) : n_(n) { ++n_; }
    ~BusyScope() { --n_; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &n_;
};

} // namespace

applemenu *applemenu::instance()
{
    if (!current()) {
        auto *w = new applemenu();
        current() = w;
        w->show();
    }
    return current();
}

applemenu *applemenu::existing() { return current(); }

applemenu::applemenu() : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("applemenu"));
    setWindowTitle(QString());
    setMinimumSize(64, 64);
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The start-up screen closing on its way to the main window must never
    // count as the program's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);

    canvas_ = new QLabel(this);
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    canvas_->setGeometry(0, 0, kWidth, kHeight);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("ContextualMenu1"));
    connect(contextMenu_, &QMenu::triggered, this,
            [this](QAction *a) { core::errors::guard([&] { ContextualMenu1_Action(a); }); });

    socket_ = new QTcpSocket(this);
    socket_->setObjectName(QStringLiteral("VerUpCheckSocket"));
    // Nothing past the kept reply is ever read, so nothing more is buffered.
    socket_->setReadBufferSize(app::versioncheck::kMaxReply);
    connect(socket_, &QTcpSocket::connected, this,
            [this] { core::errors::guard([this] { VerUpCheckSocket_Connected(); }); });
    connect(socket_, &QTcpSocket::readyRead, this,
            [this] { core::errors::guard([this] { VerUpCheckSocket_DataAvailable(); }); });
    connect(socket_, &QTcpSocket::disconnected, this,
            [this] { core::errors::guard([this] { VerUpCheckSocket_Error(); }); });
    connect(socket_, &QTcpSocket::errorOccurred, this,
            [this] { core::errors::guard([this] { VerUpCheckSocket_Error(); }); });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    MP_Back(QString());
}

applemenu::~applemenu()
{
    if (current() == this)
        current() = nullptr;
}

void applemenu::MP_Back(const QString &status)
{
    status_ = status;
    QPixmap pic(kWidth, kHeight);
    pic.fill(Qt::black);
    {
        QPainter p(&pic);
        if (const QPixmap *title = core::resources::QuelvarOnlineTitle())
            p.drawPixmap(0, 0, *title);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setItalic(true);
        font.setPointSize(12);
        p.setFont(font);
        const core::seams::SiteSettings &site = core::seams::site();
        QStringList lines = site.rightsNotice.split(QLatin1Char('\n'));
        while (lines.size() < 2)
            lines << QString();
        lines = lines.mid(0, 2);
        lines << site.makerPageUrl();
        const int step = QFontMetrics(font).lineSpacing();
        int y = 111;
        for (const QString &line : lines) {
            p.drawText(18, y, line);
            y += step;
        }
        font.setPointSize(14);
        p.setFont(font);
        if (!status.isEmpty())
            p.drawText(18, 219, status);
    }
    picture_ = pic;
    canvas_->setPixmap(picture_);
}

void applemenu::ContextualMenu1_Action(QAction *item)
{
    if (item && item->text() == makerPageItem())
        core::seams::services().desktop->openUrl(QUrl(core::seams::site().makerPageUrl()));
}

void applemenu::mousePressEvent(QMouseEvent *event)
{
    core::errors::guard([&] {
        event->accept();
        if (p_OpenCheck)
            return;
        if (event->button() == Qt::RightButton) {
            contextMenu_->clear();
            contextMenu_->addAction(makerPageItem());
            contextMenu_->popup(event->globalPosition().toPoint());
            return;
        }
        close();
    });
}

void applemenu::closeEvent(QCloseEvent *event)
{
    core::errors::guard([&] {
        MP_Back(QString());
        event->accept();
        // The window is gone for the accessor from now on; its connection,
        // and with it a check still running, ends with it.
        closing_ = true;
        if (current() == this)
            current() = nullptr;
        socket_->abort();
        if (busy_ > 0)
            deletePending_ = true;
        else
            deleteLater();
    });
}

void applemenu::MP_VerUpCheck()
{
    socket_->abort();
    reply_.clear();
    gotData_ = false;
    ended_ = false;
    const core::seams::SiteSettings &site = core::seams::site();
    if (!site.hasMakerHost()) {
        // No maker's web host is set (a hosted lounge): nothing to ask, so
        // the start goes on at the gate's first tick as after a version file
        // that allows it and names no server, instead of waiting out a
        // connection that can only fail.
        MP_Back(QStringLiteral("初期化中"));
        ended_ = true;
        p_VerUpCompCheck = true;
        p_ServerListReadCheck = true;
        p_KidouOK = true;
        return;
    }
    MP_Back(QStringLiteral("最新版をチェックしています"));
    socket_->connectToHost(site.makerHost, static_cast<quint16>(site.makerPort));
}

void applemenu::VerUpCheckSocket_Connected()
{
    socket_->write(app::versioncheck::request(core::seams::site().makerHost));
}

void applemenu::VerUpCheckSocket_DataAvailable()
{
    if (ended_ || closing_)
        return;
    if (!gotData_) {
        gotData_ = true;
        MP_Back(QStringLiteral("初期化中"));
    }
    takeArrived();
    // A reply whose body reached its Content-Length, or that reached the
    // cap, is decided now: a host that holds the connection open, or
    // streams without end, is not waited for.
    if (app::versioncheck::replyComplete(reply_)) {
        ended_ = true;
        socket_->abort();
        p_VerUpCompCheck = true;
        readReply();
    }
}

// Keeps what arrived, up to the cap; bytes beyond it are never read.
void applemenu::takeArrived()
{
    const qsizetype room = app::versioncheck::kMaxReply - reply_.size();
    if (room > 0)
        reply_ += socket_->read(room);
}

void applemenu::VerUpCheckSocket_Error()
{
    // The connection's end, however it came: failed, lost or closed.
    if (ended_ || closing_)
        return;
    ended_ = true;
    if (socket_->bytesAvailable() > 0) {
        gotData_ = true;
        takeArrived();
    }
    p_VerUpCompCheck = true;
    if (gotData_)
        readReply();
}

void applemenu::readReply()
{
    // The reply is read once, whole, now that the connection is over; the
    // update dialog below may run a nested event loop.
    QPointer<applemenu> self(this);
    {
        BusyScope busy(busy_);
        const app::versioncheck::Reply r = app::versioncheck::parse(reply_);
        if (r.isVersionFile) {
            p_VerStr = r.verStr;
            for (const QString &entry : r.entries)
                core::myGlobal::g_ServerList().append(entry);
            switch (r.decision) {
            case app::versioncheck::Decision::Start: p_KidouOK = true; break;
            case app::versioncheck::Decision::StartWithNotice:
                p_KidouOK = true;
                core::myGlobal::MG_MsgPrint(
                    QStringLiteral("最新版が見つかりました"),
                    QStringLiteral("エクストラメニューからWEBサイトへアクセスして最新版をダウンロードしてください。") +
                        core::seams::site().makerPageUrl());
                break;
            case app::versioncheck::Decision::UpdateDialog: {
                core::seams::Box box;
                box.icon = core::seams::BoxIcon::Caution;
                box.message = QStringLiteral("最新版が見つかりました");
                box.explanation = QStringLiteral("WEBサイトへアクセスして最新版をダウンロードしてください。");
                box.buttons = QStringList{QStringLiteral("WEBサイトへ"), QStringLiteral("終了")};
                if (core::seams::presenter().show(this, box) == 0)
                    core::seams::services().desktop->openUrl(QUrl(core::seams::site().makerPageUrl()));
                break;
            }
            case app::versioncheck::Decision::Refuse: break;
            }
        }
        p_ServerListReadCheck = true;
    }
    if (self && deletePending_ && busy_ == 0)
        deleteLater();
}

} // namespace app
