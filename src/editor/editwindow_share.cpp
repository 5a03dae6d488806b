// Handing the selected board to other people: to everyone in the lounge as a
// special board ("SPC"), or to the ranking service for registration ("SPT").

#include "editor/editwindow.h"

#include "core/global.h"
#include "core/seams.h"

#include <QTreeWidget>

void EditWindow::PushButton8_Action()
{
    const int row = selectedRow();
    if (row < 0) {
        refuse(QStringLiteral("配布したい盤面をリストから選択してください"));
        return;
    }
    const QTreeWidgetItem *item = listBox1_->topLevelItem(row);
    const QString message = editor::distributionMessage(item->text(0), item->text(1));
    if (!host_->loungeConnected()) {
        refuse(QStringLiteral("ログインしてから配布してください"));
        return;
    }
    host_->sendData(message);
    myGlobal::MG_MsgPrint(editor::boardRecord(item->text(0), QString()).chopped(1) +
                              QStringLiteral("をスペシャル盤面として配布しました"),
                          QString());
}

void EditWindow::PushButton9_Action()
{
    const int row = selectedRow();
    if (row < 0) {
        refuse(QStringLiteral("公式登録したい盤面をリストから選択してください"));
        return;
    }
    const QTreeWidgetItem *item = listBox1_->topLevelItem(row);
    const QString record = editor::boardRecord(item->text(0), item->text(1));
    if (!host_->loungeConnected()) {
        refuse(QStringLiteral("ログインしてから登録してください"));
        return;
    }
    // Under the computer account the request would carry the computer's ID.
    if (host_->computerMode()) {
        refuse(computerModeText());
        return;
    }
    // Another request is under way: it is left alone, without a word.
    if (host_->rankingBusy())
        return;
    host_->startBoardRegistration(record);
}
