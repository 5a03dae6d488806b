#pragma once
// The end-of-match dialog: a sheet on the main window that offers the abort
// request, the resignation and going back to the match. It holds no state of
// its own; each button hands its work to the match flow of the window that
// showed it, and every close, however it comes, runs the close request.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace match {
class MatchController;
}

namespace match {

class GameEndWindow : public QDialog {
    Q_OBJECT

public:
    // The one dialog: the existing one unchanged, else a new one over the
    // parent (its open handler stops the turn clock). It is not shown.
    static GameEndWindow &instance(QWidget *parent, match::MatchController &flow);
    // The dialog if one exists.
    static GameEndWindow *existing();
    // Shows the dialog as a sheet over its parent and returns at once.
    static void showSheet(QWidget *parent, match::MatchController &flow);
    // Closes the dialog (running its close request) when it works for this
    // match flow: a session that has ended leaves no dialog acting on it.
    static void closeFor(const match::MatchController &flow);

    QLabel *StaticText1() const { return StaticText1_; }
    QPushButton *PushButton1() const { return PushButton1_; }
    QLabel *StaticText2() const { return StaticText2_; }
    QLabel *StaticText3() const { return StaticText3_; }
    QLabel *StaticText4() const { return StaticText4_; }
    QPushButton *PushButton2() const { return PushButton2_; }
    QPushButton *PushButton3() const { return PushButton3_; }
    QLabel *StaticText5() const { return StaticText5_; }

    void PushButton1_Action(); // abort request
    void PushButton2_Action(); // resign
    void PushButton3_Action(); // cancel
    // The close request; the dialog always closes.
    bool Event_CancelClose(bool appQuitting);

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    GameEndWindow(QWidget *parent, match::MatchController &flow);
    void Layout();
    void CreateControls();
    void Event_Open();

    match::MatchController &flow_;
    QLabel *StaticText1_ = nullptr;
    QPushButton *PushButton1_ = nullptr;
    QLabel *StaticText2_ = nullptr;
    QLabel *StaticText3_ = nullptr;
    QLabel *StaticText4_ = nullptr;
    QPushButton *PushButton2_ = nullptr;
    QPushButton *PushButton3_ = nullptr;
    QLabel *StaticText5_ = nullptr;
    static QPointer<GameEndWindow> s_instance;
};

} // namespace match
