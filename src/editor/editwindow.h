#pragma once
// The board shape editor window: a 10x10 grid of editor cells painted with
// the mouse through a transparent overlay, the list of custom boards it
// saves, previews, deletes and applies, the preset boards it can load, and
// the two buttons that hand a saved shape to the lounge and to the ranking
// service. Each use of the menu item opens one more, independent window.

#include "controls/text_fields.h"
#include "editor/editorhost.h"
#include "editor/editreversicanvas.h"
#include "editor/shapetext.h"

#include <QMap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace editor {

// A canvas whose paint, press and drag go to the window's handlers.
class HandlerCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter &)> paint;
    std::function<bool(int x, int y, Qt::KeyboardModifiers keys)> mouseDown;
    std::function<void(int x, int y, Qt::KeyboardModifiers keys)> mouseDrag;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool pressTaken_ = false;
};

class EditWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the window hidden, runs its open event and leaves showing it to
    // the caller. It deletes itself when closed.
    explicit EditWindow(std::shared_ptr<editor::EditorHost> host, QWidget *parent = nullptr);
    ~EditWindow() override;

    // --- controls -----------------------------------------------------------------
    editor::HandlerCanvas *Canvas1() const { return canvas1_; }
    // Cell 0..99; another index throws OutOfBoundsException.
    EditReversiCanvas *reversiCanvas1(int index) const;
    editor::HandlerCanvas *Canvas2() const { return canvas2_; }
    QPushButton *PushButton2() const { return pushButton2_; }
    QPushButton *PushButton3() const { return pushButton3_; }
    QPushButton *PushButton4() const { return pushButton4_; }
    QTreeWidget *ListBox1() const { return listBox1_; }
    QPushButton *PushButton5() const { return pushButton5_; }
    QFrame *Separator1() const { return separator1_; }
    QLineEdit *EditField1() const { return editField1_; }
    QLabel *StaticText2() const { return staticText2_; }
    QPushButton *PushButton6() const { return pushButton6_; }
    QPushButton *PushButton7() const { return pushButton7_; }
    QComboBox *PopupMenu1() const { return popupMenu1_; }
    QComboBox *PopupMenu2() const { return popupMenu2_; }
    QPushButton *PushButton8() const { return pushButton8_; }
    QPushButton *PushButton9() const { return pushButton9_; }
    QFrame *Separator2() const { return separator2_; }
    // The edit menu of the name field.
    controls::EditCMenu *EditCMenu1() const { return editCMenu1_; }

    // --- handlers -----------------------------------------------------------------
    void Canvas1_Paint(QPainter &g);
    bool Canvas2_MouseDown(int x, int y, Qt::KeyboardModifiers keys);
    void Canvas2_MouseDrag(int x, int y, Qt::KeyboardModifiers keys);
    void PushButton2_Action(); // whole board
    void PushButton3_Action(); // clear
    void PushButton4_Action(); // save
    void ListBox1_Change();    // preview
    void PushButton5_Action(); // delete
    void PushButton6_Action(); // apply
    void PushButton7_Action(); // cancel
    void PopupMenu1_Change();  // preset
    void PushButton8_Action(); // distribute
    void PushButton9_Action(); // register
    void Event_Open();
    // A contextual click opens the window's edit menu on the name field and
    // is consumed (true); any other press goes on to the field.
    bool EditField1_MouseDown(int x, int y);

    // Loads a board-shape string into the cells and repaints them. False,
    // with no cell changed, when the string names a cell outside 0..99.
    bool MP_SetBoard(const QString &shape);

    // The rows of the board list: name and board-shape string.
    struct Row {
        QString name;
        QString shape;
    };
    QList<Row> rows() const;
    // The cell states, and the board-shape string the save would write.
    editor::CellStates cellStates() const;
    // True when the open event could not fill the window; apply is off then.
    bool openFailed() const { return openFailed_; }
    int myIndex() const { return myIndex_; }

    // Texts of the messages.
    static QString nameBadText() { return QStringLiteral("盤面名に使えない文字が含まれています"); }
    static QString computerModeText() { return QStringLiteral("コンピュータモードでは公式登録できません"); }
    static QString changedElsewhereText()
    {
        return QStringLiteral("カスタム盤面がこのウインドウを開いた後に変更されています");
    }

protected:
    void MP_Tuika(const QString &shape);
    void MP_BoardSet(int boardNo);
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Layout();
    void CreateControls();
    void refuse(const QString &message);
    void showBox(const QString &message);
    int selectedRow() const;
    void appendRow(const QString &name, const QString &shape);
    void setCell(int index, int state);
    bool customBoardsChangedSinceOpen() const;

    std::shared_ptr<editor::EditorHost> host_;
    int myIndex_ = 0;
    bool openFailed_ = false;
    // The custom boards as this window found them when it opened.
    QMap<QString, QString> customAtOpen_;

    editor::HandlerCanvas *canvas1_ = nullptr;
    std::array<EditReversiCanvas *, 100> cells_{};
    editor::HandlerCanvas *canvas2_ = nullptr;
    QPushButton *pushButton2_ = nullptr;
    QPushButton *pushButton3_ = nullptr;
    QPushButton *pushButton4_ = nullptr;
    QTreeWidget *listBox1_ = nullptr;
    QPushButton *pushButton5_ = nullptr;
    QFrame *separator1_ = nullptr;
    QLineEdit *editField1_ = nullptr;
    controls::EditCMenu *editCMenu1_ = nullptr;
    QLabel *staticText2_ = nullptr;
    QPushButton *pushButton6_ = nullptr;
    QPushButton *pushButton7_ = nullptr;
    QComboBox *popupMenu1_ = nullptr;
    QComboBox *popupMenu2_ = nullptr;
    QPushButton *pushButton8_ = nullptr;
    QPushButton *pushButton9_ = nullptr;
    QFrame *separator2_ = nullptr;
};

} // namespace editor
