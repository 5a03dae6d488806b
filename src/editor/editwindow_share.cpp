// Handing the selected board to other people: to everyone in the lounge as a
// special board ("SPC"), or to the ranking service for registration ("SPT").

#include "editor/editwindow.h"

#include "core/control_chars.h"
#include "core/global.h"
#include "core/seams.h"

#include <QTreeWidget>

namespace editor {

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
    core::myGlobal::MG_MsgPrint(core::controlChars::withoutControl(item->text(0)) +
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
    const QString name = core::controlChars::withoutControl(item->text(0));
    const QString shape = core::controlChars::withoutControl(item->text(1));
    if (!host_->loungeConnected()) {
        refuse(QStringLiteral("ログインしてから登録してください"));
        return;
    }
    // Under the computer account the request would carry the computer's ID.
    if (host_->computerMode()) {
        refuse(computerModeText());
        return;
    }
    switch (host_->registerBoard(name, shape)) {
    case editor::EditorHost::Registration::Started:
        break; // the main window shows the answer
    // Another request is under way: it is left alone, without a word.
    case editor::EditorHost::Registration::Busy: break;
    // Only control characters in the name or the shape: there is nothing to send.
    case editor::EditorHost::Registration::NothingToRegister: break;
    }
}

} // namespace editor
