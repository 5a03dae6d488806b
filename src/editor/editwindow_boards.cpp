// The editor's custom board list (open, save, overwrite, preview, delete,
// apply, cancel) and the preset popup of built-in, custom and special boards.

#include "editor/editwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/seams.h"
#include "game/boardshape.h"
#include "game/reversi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace editor {

namespace {
const QString kSameName = QStringLiteral("すでに同じ名前があります");
} // namespace

void EditWindow::refuse(const QString &message)
{
    core::seams::services().beeper->beep();
    core::myGlobal::MG_MsgPrint(message, QString());
}

void EditWindow::showBox(const QString &message)
{
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = message;
    core::seams::presenter().show(this, box);
}

int EditWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = listBox1_->selectedItems();
    if (selected.isEmpty())
        return -1;
    return listBox1_->indexOfTopLevelItem(selected.first());
}

QList<EditWindow::Row> EditWindow::rows() const
{
    QList<Row> out;
    for (int r = 0; r < listBox1_->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = listBox1_->topLevelItem(r);
        out.append({item->text(0), item->text(1)});
    }
    return out;
}

void EditWindow::appendRow(const QString &name, const QString &shape)
{
    auto *item = new QTreeWidgetItem({name, shape});
    // Rows move by dragging within the list but never take another row in.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren);
    listBox1_->addTopLevelItem(item);
}

// --- open --------------------------------------------------------------------------

void EditWindow::Event_Open()
{
    openFailed_ = false;
    try {
        listBox1_->clear();
        game::reversi *model = core::errors::checkedPtr(host_->gameModel(), "game model");
        if (!model->p_OriginalBoard)
            throw core::errors::NilObjectException("nil custom boards");
        const game::reversi::BoardDictionary &custom = *model->p_OriginalBoard;
        customAtOpen_ = custom;
        // Every entry becomes a row, even two names that differ only in
        // letter case, so applying never drops one of them.
        for (auto it = custom.cbegin(); it != custom.cend(); ++it)
            appendRow(it.key(), it.value());
        {
            const QSignalBlocker quiet(popupMenu1_);
            popupMenu1_->clear();
            popupMenu1_->addItems(host_->boardChoiceRows());
            popupMenu1_->setCurrentIndex(0);
        }
        if (popupMenu1_->count() > 0)
            PopupMenu1_Change();
    } catch (const std::exception &) {
        // A part-filled list must never replace the saved custom boards.
        openFailed_ = true;
        pushButton6_->setEnabled(false);
        showBox(QStringLiteral("Error Open"));
    }
}

// --- reading a shape ----------------------------------------------------------------

bool EditWindow::MP_SetBoard(const QString &shape)
{
    const std::optional<editor::CellStates> states = editor::readShape(shape);
    if (!states)
        return false;
    for (int i = 0; i < 100; ++i)
        reversiCanvas1(i)->EditCheck = (*states)[static_cast<size_t>(i)];
    canvas1_->update();
    return true;
}

// --- save ---------------------------------------------------------------------------

void EditWindow::PushButton4_Action()
{
    const QString shape = editor::writeShape(cellStates());
    const QString name = editField1_->text();
    if (editor::nameTooLong(name)) {
        refuse(QStringLiteral("名前が長過ぎます"));
        return;
    }
    if (editor::hasControlCharacters(name)) {
        refuse(nameBadText());
        return;
    }
    const int row = selectedRow();
    const QString selectedName = row >= 0 ? listBox1_->topLevelItem(row)->text(0) : QString();
    game::reversi *model = host_->gameModel();
    if (model && model->p_ReversiGameID.contains(name) && !editor::sameName(name, selectedName)) {
        refuse(kSameName);
        return;
    }
    if (name.isEmpty()) {
        refuse(QStringLiteral("盤面名を入力してください"));
        return;
    }
    MP_Tuika(shape);
}

void EditWindow::MP_Tuika(const QString &shape)
{
    const QString name = editField1_->text();
    const int row = selectedRow();
    // A name may stand on one row only, whether added or overwritten, so
    // apply never drops a board.
    for (int r = 0; r < listBox1_->topLevelItemCount(); ++r) {
        if (r != row && editor::sameName(listBox1_->topLevelItem(r)->text(0), name)) {
            refuse(kSameName);
            return;
        }
    }
    if (row >= 0) {
        QTreeWidgetItem *item = listBox1_->topLevelItem(row);
        item->setText(0, name);
        item->setText(1, shape);
    } else {
        appendRow(name, shape);
    }
    editField1_->clear();
}

// --- preview and delete -----------------------------------------------------------

void EditWindow::ListBox1_Change()
{
    const int row = selectedRow();
    if (row < 0 || row >= listBox1_->topLevelItemCount())
        return;
    const QTreeWidgetItem *item = listBox1_->topLevelItem(row);
    editField1_->setText(item->text(0));
    if (!MP_SetBoard(item->text(1)))
        showBox(QStringLiteral("Error ListBox1.Change"));
}

void EditWindow::PushButton5_Action()
{
    const int row = selectedRow();
    if (row < 0) {
        core::seams::services().beeper->beep();
        showBox(QStringLiteral("削除したい盤面をリストから選択してください"));
        return;
    }
    const QSignalBlocker quiet(listBox1_);
    delete listBox1_->takeTopLevelItem(row);
    listBox1_->clearSelection();
    listBox1_->setCurrentItem(nullptr);
}

// --- apply and cancel ---------------------------------------------------------------

bool EditWindow::customBoardsChangedSinceOpen() const
{
    const game::reversi *model = host_->gameModel();
    if (!model || !model->p_OriginalBoard)
        return true;
    if (*model->p_OriginalBoard != customAtOpen_)
        return true;
    // A custom board this window opened with that the lists no longer give
    // as custom.
    for (auto it = customAtOpen_.cbegin(); it != customAtOpen_.cend(); ++it)
        if (model->p_ReversiGameID.value(it.key()) != 51)
            return true;
    return false;
}

void EditWindow::PushButton6_Action()
{
    if (openFailed_)
        return;
    game::reversi *model = host_->gameModel();
    if (!model || !model->p_OriginalBoard) {
        showBox(QStringLiteral("盤面を保存できませんでした"));
        return;
    }
    if (customBoardsChangedSinceOpen()) {
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Caution;
        box.message = changedElsewhereText();
        box.explanation = QStringLiteral("この一覧で置き換えますか？");
        box.buttons = {QStringLiteral("キャンセル"), QStringLiteral("置き換える")};
        if (core::seams::presenter().show(this, box) != 1)
            return;
    }
    game::reversi::BoardDictionary &custom = *model->p_OriginalBoard;
    custom.clear();
    for (const Row &r : rows())
        custom.insert(r.name, r.shape);
    model->MP_CreateReversiGameListMenu();
    host_->customBoardsChanged();
    close();
}

void EditWindow::PushButton7_Action() { close(); }

void EditWindow::closeEvent(QCloseEvent *e) { e->accept(); }

// Escape presses the cancel button also when a control passes the key on
// without the window's shortcut having seen it.
void EditWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        pushButton7_->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// --- presets ------------------------------------------------------------------------

void EditWindow::PopupMenu1_Change()
{
    const QString text = popupMenu1_->currentText();
    if (text == QStringLiteral("-")) {
        popupMenu1_->setCurrentIndex(0);
        return;
    }
    game::reversi *model = host_->gameModel();
    // The lists may have changed since this window opened: a name that is
    // gone leaves the cells as they are.
    if (!model || !model->p_ReversiGameID.contains(text)) {
        core::seams::services().beeper->beep();
        return;
    }
    MP_BoardSet(model->p_ReversiGameID.value(text));
}

void EditWindow::MP_BoardSet(int boardNo)
{
    game::reversi *model = host_->gameModel();
    const QString name = popupMenu1_->currentText();
    std::optional<QString> shape;
    if (boardNo >= 1 && boardNo <= game::boardShape::kBuiltInCount)
        shape = game::boardShape::builtInString(boardNo);
    else if (boardNo == 51 && model && model->p_OriginalBoard && model->p_OriginalBoard->contains(name))
        shape = model->p_OriginalBoard->value(name);
    else if (boardNo == 52 && model && model->p_SpecialBoard && model->p_SpecialBoard->contains(name))
        shape = model->p_SpecialBoard->value(name);
    else if (boardNo == 51 || boardNo == 52) {
        core::seams::services().beeper->beep();
        return;
    }
    if (!shape)
        return;
    // A special board comes from another member: one that names a cell off
    // the grid is not shown.
    if (!MP_SetBoard(*shape))
        core::seams::services().beeper->beep();
}

} // namespace editor
