/*
 * Builds the ranking requests, reads the replies and runs one request per TCP connection. A
 * starter sets Mode and any board data, and MP_Connect opens the connection and arms the 30 s
 * timer. Event_Connected writes requestBytes; Event_DataAvailable adds arrivals to Buffer and
 * reads them with readReply, then resets and raises the reply's signal. Errors, time-outs and
 * unaccepted codes all go through fail, which resets and raises RequestFailed. active_ is cleared
 * by every reset, so each handler ignores events that come after it.
 */
#include "net/lanking_socket.h"

#include "core/control_chars.h"
#include "core/errors.h"

#include <QMetaObject>

namespace net::ranking {

namespace {

// kTab separates the fields of the account record; kStx separates the AppID from the board data in
// an SPT request.
const QChar kTab(9);
const QChar kStx(2);

// A control character in a field would add a field, or end the request.
QString clean(const QString &field) { return core::controlChars::withoutControl(field); }

// STX separates the AppID from the board; LF and CR would end the request.
QString withoutFraming(QString text)
{
    text.remove(kStx);
    text.remove(QChar(10));
    text.remove(QChar(13));
    return text;
}

} // namespace

// Each field loses its control characters first, so a tab typed into a name cannot push the later
// fields one place on.
QString accountRecord(const Account &a)
{
    return clean(a.appId) + kTab + clean(a.trueId) + kTab + clean(a.mail) + kTab + clean(a.pass) + kTab +
           clean(a.userName);
}

// A mode outside 0..3 gives no bytes, which Event_Connected takes as failure. kBoards asks for the
// list ("SPC") when boardData is empty and registers a board ("SPT") when it is not.
QByteArray requestBytes(std::int32_t mode, const QString &boardData, const Account &account)
{
    QString text;
    switch (mode) {
    case kRankingList: text = QStringLiteral("LKG"); break;
    case kBoards:
        text = boardData.isEmpty() ? QStringLiteral("SPC")
                                   : QStringLiteral("SPT") + clean(account.appId) + kStx + withoutFraming(boardData);
        break;
    case kRecovery: text = QStringLiteral("GID") + accountRecord(account); break;
    case kRegistration: text = QStringLiteral("TID") + accountRecord(account); break;
    default: return {};
    }
    return text.toUtf8() + kTerminator;
}

QString boardRegistrationData(const QString &name, const QString &shape)
{
    return withoutFraming(name + QChar(4) + shape);
}

ReplyRead readReply(const QByteArray &received, std::int32_t mode, qsizetype cap, qsizetype searchFrom)
{
    ReplyRead r;
    // The start is clamped, so a negative or over-long searchFrom still gives a valid search.
    const qsizetype end = received.indexOf(kTerminator, std::clamp<qsizetype>(searchFrom, 0, received.size()));
    if (end < 0) {
        // The cap is checked only while no terminator has come; once one is found, the reply is
        // read however long it is.
        if (received.size() > cap)
            r.status = ReplyRead::Failed;
        return r;
    }
    // Complete at the first terminator; whatever follows it is not read.
    const QByteArray reply = received.left(end);
    // A reply shorter than three bytes gives a shorter code that matches nothing, so "LK" plus the
    // terminator fails.
    const QByteArray code = reply.left(3);
    // kBoards accepts both SPC and SPT, whichever of the two was sent.
    if (mode == kRankingList && code == "LKG")
        r.event = ReplyRead::LankingReload;
    else if (mode == kBoards && code == "SPC")
        r.event = ReplyRead::BanmenListLoad;
    else if (mode == kBoards && code == "SPT")
        r.event = ReplyRead::BanmenToroku;
    else if (mode == kRecovery && code == "GID")
        r.event = ReplyRead::IDfukki;
    else if (mode == kRegistration && code == "TID")
        r.event = ReplyRead::IDToroku;
    if (r.event == ReplyRead::None) {
        r.status = ReplyRead::Failed;
        return r;
    }
    r.status = ReplyRead::Accepted;
    r.payload = QString::fromUtf8(reply.mid(3));
    return r;
}

} // namespace net::ranking

namespace net {

LankingSocket::LankingSocket(QObject *parent) : QTcpSocket(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kReplyTimeoutMs);
    // The timer is single-shot, so each MP_Connect arms one 30 s deadline, and timer_.start
    // restarts it.
    connect(&timer_, &QTimer::timeout, this, [this] { core::errors::guard([this] { Event_Timeout(); }); });
    connect(this, &QTcpSocket::connected, this, [this] { core::errors::guard([this] { Event_Connected(); }); });
    connect(this, &QTcpSocket::readyRead, this, [this] { core::errors::guard([this] { Event_DataAvailable(); }); });
    connect(this, &QTcpSocket::errorOccurred, this, [this] { core::errors::guard([this] { Event_Error(); }); });
}

LankingSocket::~LankingSocket()
{
    wipeRequest();
    // No event may reach a handler of a window that is going away.
    disconnect(this, nullptr, this, nullptr);
}

void LankingSocket::wipeRequest()
{
    // request_ can hold an account record with its password; it is zeroed and emptied after each
    // write and on every reset.
    request_.fill('\0');
    request_.clear();
}

void LankingSocket::MP_syokika()
{
    // The timer is stopped and active_ cleared before abort. Any handler that abort reaches then
    // finds the socket idle and returns.
    timer_.stop();
    active_ = false;
    abort();
    Buffer.clear();
    p_BanmenData.clear();
    Mode = 0;
    wipeRequest();
}

void LankingSocket::MP_Connect(const QString &host, std::int32_t port)
{
    abort();
    Buffer.clear();
    wipeRequest();
    active_ = true;
    // A new generation makes an error queued for an earlier connection fall through without
    // effect.
    ++generation_;
    timer_.start();
    // An error raised inside the call is handled from the event loop, so
    // the starter has finished its own changes before they are undone.
    inConnect_ = true;
    // A port outside 0..65535 is passed as 0; for example, 70000 becomes 0.
    connectToHost(host, static_cast<quint16>(port < 0 || port > 65535 ? 0 : port));
    inConnect_ = false;
}

// The state check also covers a socket that is still closing after active_ was cleared.
bool LankingSocket::isBusy() const { return active_ || state() != QAbstractSocket::UnconnectedState; }

bool LankingSocket::startRequest(std::int32_t mode, const QString &host, std::int32_t port, bool reset)
{
    if (isBusy())
        return false;
    if (reset)
        MP_syokika();
    // This runs even without reset, so an earlier registration is never sent again.
    p_BanmenData.clear();
    Mode = mode;
    MP_Connect(host, port);
    return true;
}

bool LankingSocket::registerBoard(const QString &boardData, const QString &host, std::int32_t port)
{
    // Empty data is refused because it would turn the kBoards request into "SPC" instead of "SPT".
    if (isBusy() || boardData.isEmpty())
        return false;
    MP_syokika();
    p_BanmenData = boardData;
    Mode = net::ranking::kBoards;
    MP_Connect(host, port);
    return true;
}

void LankingSocket::Event_Connected()
{
    if (!active_)
        return;
    // Without accountSource the record has empty fields, but its four tabs are still sent.
    const net::ranking::Account account = accountSource ? accountSource() : net::ranking::Account{};
    request_ = net::ranking::requestBytes(Mode, p_BanmenData, account);
    if (request_.isEmpty()) {
        // A mode that asks for nothing can get no reply either.
        fail();
        return;
    }
    write(request_);
    flush();
    wipeRequest();
}

void LankingSocket::Event_DataAvailable()
{
    if (!active_) {
        // After a reset, arriving bytes are read and thrown away so they do not pile up in the
        // socket.
        readAll();
        return;
    }
    // This is taken before the append. With 10 buffered bytes, the search starts at 7, which finds
    // a terminator split as "\n\r" | "\n\r".
    const qsizetype searched = net::ranking::searchedUpTo(Buffer);
    Buffer += readAll();
    const net::ranking::ReplyRead r = net::ranking::readReply(Buffer, Mode, kMaxReplyBytes, searched);
    if (r.status == net::ranking::ReplyRead::Incomplete)
        return;
    if (r.status == net::ranking::ReplyRead::Failed) {
        fail();
        return;
    }
    void (LankingSocket::*event)(LankingSocket *, const QString &) = nullptr;
    switch (r.event) {
    case net::ranking::ReplyRead::LankingReload: event = &LankingSocket::LankingReload; break;
    case net::ranking::ReplyRead::BanmenListLoad: event = &LankingSocket::BanmenListLoad; break;
    case net::ranking::ReplyRead::BanmenToroku: event = &LankingSocket::BanmenToroku; break;
    case net::ranking::ReplyRead::IDfukki: event = &LankingSocket::IDfukki; break;
    case net::ranking::ReplyRead::IDToroku: event = &LankingSocket::IDToroku; break;
    case net::ranking::ReplyRead::None: fail(); return;
    }
    // Reset before the event: a handler may show a box that runs the event
    // loop, and it must find the socket idle, never a half-read reply.
    MP_syokika();
    Q_EMIT(this->*event)(this, r.payload);
}

void LankingSocket::Event_Error()
{
    if (!active_)
        return;
    // Errors raised during connectToHost are queued. The captured generation drops the queued call
    // if another MP_Connect has begun since.
    if (inConnect_) {
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_)
                    core::errors::guard([this] { Event_Error(); });
            },
            Qt::QueuedConnection);
        return;
    }
    // A service that answers and closes at once: the reply may still be unread.
    if (bytesAvailable() > 0) {
        Event_DataAvailable();
        if (!active_)
            return;
    }
    fail();
}

void LankingSocket::Event_Timeout()
{
    if (active_)
        fail();
}

void LankingSocket::fail()
{
    // Mode and the board data are read before the reset, because MP_syokika zeroes Mode and clears
    // p_BanmenData.
    const std::int32_t mode = Mode;
    const bool registration = mode == net::ranking::kBoards && !p_BanmenData.isEmpty();
    MP_syokika();
    Q_EMIT RequestFailed(this, mode, registration);
}

} // namespace net
