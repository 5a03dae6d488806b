// The lounge connection bound to the window: its ten events to the handlers
// (in mainwindow_loungesession.cpp), and the send and disconnect calls.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"

namespace mainwindow {

// The ten events the window handles, in the form's order, and the bounds of
// each read for the lounge log; the connection's other events reach nothing
// here.
void MainWindow::bindLoungeConnection()
{
    using T = net::TOWPSocket;
    T *s = m_TOWPSocket1;
    // The connection runs every handler through its own guard.
    auto run = [s](const std::function<void()> &h) { s->guardHandler(h); };
    connect(s, &T::MSMM, this, [this, run](T *, const QString &a) { run([&] { TOWPSocket1_MSMM(a); }); });
    connect(s, &T::MSLO, this, [this, run](T *, std::int32_t a, std::int32_t b, const QString &c) {
        run([&] { TOWPSocket1_MSLO(a, b, c); });
    });
    connect(s, &T::MSLI, this,
            [this, run](T *, std::int32_t a, std::int32_t b, const QString &c, const QString &d, const QString &e) {
                run([&] { TOWPSocket1_MSLI(a, b, c, d, e); });
            });
    connect(s, &T::MSDD, this, [this, run](T *, const QString &a) { run([&] { TOWPSocket1_MSDD(a); }); });
    connect(s, &T::LinkError, this, [this, run](T *) { run([&] { TOWPSocket1_LinkError(); }); });
    connect(s, &T::Error, this, [this, run](T *, std::int32_t code) { run([&] { TOWPSocket1_Error(code); }); });
    connect(s, &T::Connected, this, [this, run](T *, const QString &a) { run([&] { TOWPSocket1_Connected(a); }); });
    connect(s, &T::MSRA, this, [this, run](T *, const QString &a) { run([&] { TOWPSocket1_MSRA(a); }); });
    connect(s, &T::MSOK, this,
            [this, run](T *, std::int32_t server, std::int32_t client, std::int32_t port, const QString &text) {
                run([&] { TOWPSocket1_MSOK(server, client, port, text); });
            });
    connect(s, &T::MSN0, this, [this, run](T *) { run([&] { TOWPSocket1_MSN0(); }); });
    // The chat lines of one read go into the lounge log as one batch, laid
    // out once: a relayed burst would otherwise lay the log out per line.
    connect(s, &T::ReadBegins, this, [this](T *) {
        core::errors::guard([this] {
            if (m_EditField1)
                m_EditField1->beginBatch();
        });
    });
    connect(s, &T::ReadEnds, this, [this](T *) {
        core::errors::guard([this] {
            if (m_EditField1)
                m_EditField1->endBatch();
        });
    });
}

bool MainWindow::loungeConnected() const { return m_TOWPSocket1 && m_TOWPSocket1->isConnected(); }

void MainWindow::sendDataMessage(const QString &message) { m_TOWPSocket1->MP_MCDD(message); }

void MainWindow::disconnectLounge() { m_TOWPSocket1->MP_Disconnect(); }

} // namespace mainwindow
