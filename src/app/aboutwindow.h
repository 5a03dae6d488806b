#pragma once
// The About window: the title picture, the maker's rights notice and one
// status line. It is also the start-up screen, and then it runs the version
// check and holds the flags the start-up gate reads.

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QTcpSocket;
class QAction;

namespace app {

class applemenu : public QWidget {
    Q_OBJECT
public:
    // The accessor: the open About window, or a new one (visible at once).
    static applemenu *instance();
    // The open About window, or null; never creates one.
    static applemenu *existing();
    ~applemenu() override;

    // The version check's outcome (see the start-up gate).
    bool p_VerUpCompCheck = false;      // its connection has ended
    QString p_VerStr;                   // newest version text of the version file
    bool p_ServerListReadCheck = false; // the reply has been read
    bool p_OpenCheck = false;           // start-up screen: clicks do nothing
    bool p_KidouOK = false;             // the reply allows the start

    // Repaints the whole window with this status line.
    void MP_Back(const QString &status);
    // Starts the version check; with no maker host set, makes none and
    // allows the start at once.
    void MP_VerUpCheck();

    QLabel *Canvas1() const { return canvas_; }
    QMenu *ContextualMenu1() const { return contextMenu_; }
    QTcpSocket *VerUpCheckSocket() const { return socket_; }
    QString statusText() const { return status_; }
    QPixmap picture() const { return picture_; }

    void ContextualMenu1_Action(QAction *item);
    void VerUpCheckSocket_Connected();
    void VerUpCheckSocket_Error();
    void VerUpCheckSocket_DataAvailable();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    applemenu();
    void readReply();
    void takeArrived();

    QLabel *canvas_ = nullptr;
    QMenu *contextMenu_ = nullptr;
    QTcpSocket *socket_ = nullptr;
    QString status_;
    QPixmap picture_;
    QByteArray reply_;
    bool gotData_ = false;
    bool ended_ = false;
    bool closing_ = false;
    // A handler of this window is on the stack (a modal dialog may be up):
    // deletion waits until it returns.
    int busy_ = 0;
    bool deletePending_ = false;
};

} // namespace app
