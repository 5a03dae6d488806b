/*
 * This file implements the end-of-match sheet: one window-modal dialog at a time, held in a
 * guarded pointer that becomes null when the dialog deletes itself on close. instance creates the
 * sheet on demand and tells the match flow it has opened. Each of the three buttons reports its
 * choice to the flow and then closes the sheet. Every close, whether from a button or otherwise,
 * also reports endSheetClosed. closeFor closes the sheet only when it belongs to the given flow.
 */
#include "match/gameendwindow.h"

#include "controls/controls.h"
#include "core/errors.h"
#include "match/match_controller.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace match {

// QPointer goes null once WA_DeleteOnClose deletes the dialog, so the next instance call builds a
// fresh sheet.
QPointer<GameEndWindow> GameEndWindow::s_instance;

GameEndWindow &GameEndWindow::instance(QWidget *parent, match::MatchController &flow)
{
    if (!s_instance) {
        s_instance = new GameEndWindow(parent, flow);
        // The flow is told of the opening only when a new sheet is made. While one exists,
        // instance returns it unchanged and ignores the parent and flow passed in, even when they
        // differ.
        s_instance->Event_Open();
    }
    return *s_instance;
}

GameEndWindow *GameEndWindow::existing() { return s_instance.data(); }

void GameEndWindow::showSheet(QWidget *parent, match::MatchController &flow)
{
    GameEndWindow &w = instance(parent, flow);
    w.setWindowModality(Qt::WindowModal);
    w.show();
}

void GameEndWindow::closeFor(const match::MatchController &flow)
{
    // Flows are compared by address, so a request from a different controller leaves the sheet
    // open.
    if (s_instance && &s_instance->flow_ == &flow)
        s_instance->close();
}

GameEndWindow::GameEndWindow(QWidget *parent, match::MatchController &flow) : QDialog(parent, Qt::Sheet), flow_(flow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

void GameEndWindow::Layout()
{
    setFixedSize(346, 200);
    setWindowTitle(QString());
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);
}

void GameEndWindow::CreateControls()
{
    // The form's sizes are pixels; the longest line needs 26 full-width
    // characters, so the labels run to the window's right margin.
    const QFont font = controls::osakaFont(12);
    // Plain-text labels mean the strings are never read as rich text.
    auto label = [&](const QRect &r, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setGeometry(r);
        l->setFont(font);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto button = [&](const QRect &r, const QString &text, void (GameEndWindow::*handler)()) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(r);
        b->setFont(font);
        // No default button: the return key presses nothing.
        b->setAutoDefault(false);
        b->setDefault(false);
        // The member-function pointer lets one connection shape serve all three buttons.
        connect(b, &QPushButton::clicked, this, [this, handler] { core::errors::guard([&] { (this->*handler)(); }); });
        return b;
    };
    StaticText1_ = label(QRect(20, 16, 320, 20), QStringLiteral("対戦を終了する場合は、下のボタンを押してください。"));
    PushButton1_ = button(QRect(232, 155, 94, 20), QStringLiteral("対戦中止"), &GameEndWindow::PushButton1_Action);
    StaticText2_ = label(QRect(20, 67, 320, 20),
                         QStringLiteral("対戦中止----------相手の同意が必要で勝敗はノーカウント"));
    StaticText3_ = label(QRect(20, 89, 320, 20), QStringLiteral("まいった-----------自分の負けで対戦を終了する"));
    StaticText4_ = label(QRect(20, 111, 320, 20), QStringLiteral("キャンセル---------このウインドウを閉じます"));
    PushButton2_ = button(QRect(126, 155, 94, 20), QStringLiteral("まいった"), &GameEndWindow::PushButton2_Action);
    PushButton3_ = button(QRect(20, 155, 94, 20), QStringLiteral("キャンセル"), &GameEndWindow::PushButton3_Action);
    StaticText5_ = label(QRect(20, 36, 320, 20), QStringLiteral("どのボタンを押すかは状況に応じて決めてください。"));
    setTabOrder(StaticText1_, PushButton1_);
    setTabOrder(PushButton1_, PushButton2_);
    setTabOrder(PushButton2_, PushButton3_);
}

void GameEndWindow::Event_Open() { flow_.endSheetOpened(); }

// The choice goes to the flow first. close then runs closeEvent, which adds endSheetClosed, so
// each button press gives the flow two calls in that order.
void GameEndWindow::PushButton1_Action()
{
    flow_.endSheetAbort();
    close();
}

void GameEndWindow::PushButton2_Action()
{
    flow_.endSheetResign();
    close();
}

void GameEndWindow::PushButton3_Action()
{
    flow_.endSheetCancel();
    close();
}

bool GameEndWindow::Event_CancelClose(bool)
{
    flow_.endSheetClosed();
    // Returning false lets every close go ahead.
    return false;
}

void GameEndWindow::closeEvent(QCloseEvent *e)
{
    bool keep = false;
    // keep starts false, so the close is accepted unless Event_CancelClose actually returns true.
    core::errors::guard([&] { keep = Event_CancelClose(false); });
    if (keep) {
        e->ignore();
        return;
    }
    e->accept();
}

void GameEndWindow::keyPressEvent(QKeyEvent *e)
{
    // The cancel key presses the cancel button; nothing else acts on keys.
    if (e->key() == Qt::Key_Escape) {
        // click() emits clicked, so Escape goes through the cancel handler: endSheetCancel, then
        // close.
        PushButton3_->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Return and Enter are consumed here so QDialog's default-button handling never sees them.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace match
