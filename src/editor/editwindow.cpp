// The editor window's frame: its settings, its controls in creation order
// (also their stacking order), the cells and the painting with the mouse.

#include "editor/editwindow.h"

#include "controls/controls.h"
#include "core/errors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

namespace editor {

// With no paint handler set, the canvas draws nothing, so the overlay, which has none, stays
// see-through over the cells it covers.
void HandlerCanvas::paintEvent(QPaintEvent *)
{
    if (!paint)
        return;
    QPainter g(this);
    core::errors::guard([&] { paint(g); });
}

// Only a left press with a mouseDown handler reaches the window. The handler's result, kept in
// pressTaken_, decides whether the drags that follow go to mouseDrag. Any other press gets
// QWidget's default handling and leaves pressTaken_ false.
void HandlerCanvas::mousePressEvent(QMouseEvent *e)
{
    pressTaken_ = false;
    if (!mouseDown || e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    core::errors::guard([&] { pressTaken_ = mouseDown(p.x(), p.y(), e->modifiers()); });
    // Accepting keeps a handled press from passing on to the parent canvas.
    e->accept();
}

// Coordinates are local to this canvas and keep coming while the button is held, even when the
// pointer has left it, so mouseDrag must check the bounds itself.
void HandlerCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!pressTaken_ || !(e->buttons() & Qt::LeftButton) || !mouseDrag) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    core::errors::guard([&] { mouseDrag(p.x(), p.y(), e->modifiers()); });
}

void HandlerCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    // Clearing the flag ends the drag; moves after release are not passed on until a new press is
    // taken.
    pressTaken_ = false;
    QWidget::mouseReleaseEvent(e);
}

namespace {

// Who holds which key: on a Mac Qt reports the Command key as Control and
// the Control key as Meta.
#ifdef Q_OS_MACOS
constexpr Qt::KeyboardModifier kControlKey = Qt::MetaModifier;
constexpr Qt::KeyboardModifier kCommandKey = Qt::ControlModifier;
#else
constexpr Qt::KeyboardModifier kControlKey = Qt::ControlModifier;
constexpr Qt::KeyboardModifier kCommandKey = Qt::MetaModifier;
#endif

} // namespace

using editor::HandlerCanvas;

// The order matters: Layout sets the window's attributes and size, CreateControls builds every
// widget, and only then can Event_Open fill the list and the preset popup.
EditWindow::EditWindow(std::shared_ptr<editor::EditorHost> host, QWidget *parent)
    : QWidget(parent, Qt::Window), host_(std::move(host))
{
    Layout();
    CreateControls();
    Event_Open();
}

EditWindow::~EditWindow() = default;

void EditWindow::Layout()
{
    // The window is deleted when it closes, and its share of the host goes with it, so cancel and
    // apply need only call close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quelvar Board Edit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Every control below uses fixed pixel geometry that fits this size.
    setFixedSize(500, 500);
}

void EditWindow::CreateControls()
{
    // Builds a named button at a fixed rectangle in the Osaka font that never becomes the default
    // button.
    auto pushButton = [this](const char *name, const QRect &r, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFont(controls::osakaFont(12));
        b->setGeometry(r);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    auto separator = [this](const char *name, const QRect &r, bool upright) {
        auto *s = new QFrame(this);
        s->setObjectName(QLatin1String(name));
        s->setFrameShape(upright ? QFrame::VLine : QFrame::HLine);
        s->setFrameShadow(QFrame::Sunken);
        s->setGeometry(r);
        return s;
    };

    // The black title area behind the grid; the cells and the overlay are its children, so
    // repainting a region of it repaints them too.
    canvas1_ = new HandlerCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(0, 0, 366, 400);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    canvas1_->paint = [this](QPainter &g) { Canvas1_Paint(g); };

    // Cell i sits at column i % 10 and row i / 10, with a 34-pixel pitch (32 wide plus a 2-pixel
    // gap) from (15, 47); for example, cell 23 lands at (117, 115). All cells share one object
    // name and are told apart by index.
    for (int i = 0; i < 100; ++i) {
        auto *cell = new EditReversiCanvas(i, canvas1_);
        cell->setObjectName(QStringLiteral("reversiCanvas1"));
        cell->setGeometry(15 + 34 * (i % 10), 47 + 34 * (i / 10), 32, 32);
        cells_[static_cast<size_t>(i)] = cell;
    }

    // Lies over the whole grid, above the cells, draws nothing and takes
    // every press and drag over it.
    canvas2_ = new HandlerCanvas(canvas1_);
    canvas2_->setObjectName(QStringLiteral("Canvas2"));
    // It starts where cell 0 starts, so its local coordinates divide by 34 into cells. 338 is ten
    // pitches less the final gap.
    canvas2_->setGeometry(15, 47, 338, 338);
    canvas2_->setFocusPolicy(Qt::NoFocus);
    // A press always reaches the window first, and its result decides whether drags follow.
    canvas2_->mouseDown = [this](int x, int y, Qt::KeyboardModifiers k) { return Canvas2_MouseDown(x, y, k); };
    canvas2_->mouseDrag = [this](int x, int y, Qt::KeyboardModifiers k) { Canvas2_MouseDrag(x, y, k); };

    pushButton2_ = pushButton("PushButton2", QRect(112, 444, 75, 20), QStringLiteral("全面盤"));
    connect(pushButton2_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton2_Action(); }); });
    pushButton3_ = pushButton("PushButton3", QRect(200, 444, 75, 20), QStringLiteral("全消去"));
    connect(pushButton3_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton3_Action(); }); });
    pushButton4_ = pushButton("PushButton4", QRect(377, 285, 110, 20), QStringLiteral("盤面保存"));
    connect(pushButton4_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton4_Action(); }); });

    listBox1_ = new QTreeWidget(this);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    listBox1_->setFont(controls::osakaFont(12));
    listBox1_->setGeometry(377, 13, 110, 213);
    listBox1_->setColumnCount(2);
    // The hidden second column holds each row's board-shape string, read back by rows() and by the
    // preview.
    listBox1_->setHeaderLabels({QStringLiteral("盤面リスト"), QString()});
    listBox1_->setColumnWidth(0, 110);
    listBox1_->setColumnHidden(1, true);
    listBox1_->header()->setSectionsMovable(false);
    listBox1_->header()->setSectionResizeMode(QHeaderView::Fixed);
    listBox1_->header()->setStretchLastSection(false);
    listBox1_->setRootIsDecorated(false);
    listBox1_->setIndentation(0);
    listBox1_->setSortingEnabled(false);
    listBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can be reordered by dragging, and rows() returns them in the list's current order.
    listBox1_->setDragDropMode(QAbstractItemView::InternalMove);
    listBox1_->setDefaultDropAction(Qt::MoveAction);
    listBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Changing the selection previews the row: its name goes to the name field and its shape goes
    // to the cells.
    connect(listBox1_, &QTreeWidget::itemSelectionChanged, this,
            [this] { core::errors::guard([this] { ListBox1_Change(); }); });

    pushButton5_ = pushButton("PushButton5", QRect(377, 313, 110, 20), QStringLiteral("盤面削除"));
    connect(pushButton5_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton5_Action(); }); });
    separator1_ = separator("Separator1", QRect(281, 407, 15, 65), true);

    editField1_ = new QLineEdit(this);
    editField1_->setObjectName(QStringLiteral("EditField1"));
    editField1_->setFont(controls::osakaFont(12));
    editField1_->setGeometry(377, 256, 110, 22);
    // The window's own edit menu, never the field's standard one.
    editField1_->setContextMenuPolicy(Qt::PreventContextMenu);
    editCMenu1_ = new controls::EditCMenu(this);
    editCMenu1_->setObjectName(QStringLiteral("EditCMenu1"));
    controls::bindMouseDown(editField1_, [this](int x, int y) { return EditField1_MouseDown(x, y); });

    staticText2_ = new QLabel(QStringLiteral("追加盤面名："), this);
    staticText2_->setObjectName(QStringLiteral("StaticText2"));
    staticText2_->setFont(controls::osakaFont(14));
    staticText2_->setGeometry(377, 232, 110, 20);

    pushButton6_ = pushButton("PushButton6", QRect(395, 412, 92, 52), QStringLiteral("設定"));
    connect(pushButton6_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton6_Action(); }); });
    pushButton7_ = pushButton("PushButton7", QRect(303, 444, 80, 20), QStringLiteral("キャンセル"));
    connect(pushButton7_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton7_Action(); }); });
    // Escape presses the cancel button; Return presses none.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, pushButton7_, &QPushButton::click);

    // Event_Open fills it from the host's board choice rows with its signals blocked. After that,
    // each change loads the chosen preset into the cells.
    popupMenu1_ = new QComboBox(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->setFont(controls::osakaFont(12));
    popupMenu1_->setGeometry(15, 412, 260, 20);
    connect(popupMenu1_, &QComboBox::currentIndexChanged, this,
            [this] { core::errors::guard([this] { PopupMenu1_Change(); }); });

    popupMenu2_ = new QComboBox(this);
    popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    popupMenu2_->setFont(controls::osakaFont(12));
    popupMenu2_->setGeometry(15, 444, 85, 20);
    // The item order matches the cell states 0 to 3 (no cell, empty cell, white, black), so the
    // drag handler uses the current index directly as the state.
    popupMenu2_->addItems(
        {QStringLiteral("消去"), QStringLiteral("盤"), QStringLiteral("白コマ"), QStringLiteral("黒コマ")});
    popupMenu2_->setCurrentIndex(0);

    pushButton8_ = pushButton("PushButton8", QRect(377, 353, 110, 20), QStringLiteral("盤面配布"));
    connect(pushButton8_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton8_Action(); }); });
    pushButton9_ = pushButton("PushButton9", QRect(377, 380, 110, 20), QStringLiteral("公式登録"));
    connect(pushButton9_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton9_Action(); }); });
    separator2_ = separator("Separator2", QRect(377, 335, 110, 15), false);
}

EditReversiCanvas *EditWindow::reversiCanvas1(int index) const
{
    // Every indexed cell access goes through this check, so an index outside 0..99 throws rather
    // than reading past cells_.
    core::errors::checkIndex(index, 100, "cell");
    return cells_[static_cast<size_t>(index)];
}

editor::CellStates EditWindow::cellStates() const
{
    // Collects the states row by row in index order; the save writes its shape string from this
    // array.
    editor::CellStates s{};
    for (int i = 0; i < 100; ++i)
        s[static_cast<size_t>(i)] = cells_[static_cast<size_t>(i)]->EditCheck;
    return s;
}

void EditWindow::setCell(int index, int state)
{
    EditReversiCanvas *cell = reversiCanvas1(index);
    cell->EditCheck = state;
    // Repaints only this cell, not the whole grid.
    cell->update();
}

// --- painting ---------------------------------------------------------------------

void EditWindow::Canvas1_Paint(QPainter &g)
{
    // Covers the canvas's full 400-pixel height; the cells and the overlay are drawn over it.
    g.fillRect(0, 0, canvas1_->width(), 400, Qt::black);
    g.setPen(QColor(0, 255, 128));
    QFont f = g.font();
    f.setPointSize(24);
    f.setItalic(true);
    g.setFont(f);
    g.drawText(15, 35, QStringLiteral("Quelvar Board Edit"));
}

namespace {
// Maps overlay pixels to a row-major index by the 34-pixel pitch: (120, 80) gives row 2, column 3,
// which is index 23. A gap pixel belongs to the cell on its left or above. Coordinates from -33 to
// -1 truncate toward zero and count as row or column 0.
int cellAt(int x, int y) { return static_cast<int>(y / 34.0) * 10 + static_cast<int>(x / 34.0); }
} // namespace

// The coordinates are not used; MG_EditMenu alone decides whether the press opens the menu.
bool EditWindow::EditField1_MouseDown(int, int) { return controls::MG_EditMenu(editField1_, editCMenu1_); }

// Always returns true, so every left press on the overlay starts a drag. A Control-press steps the
// cell through the states 0 to 3 and back to 0; for example, white (2) becomes black (3), and
// black becomes no cell.
bool EditWindow::Canvas2_MouseDown(int x, int y, Qt::KeyboardModifiers keys)
{
    const int index = cellAt(x, y);
    if (index < 0 || index > 99)
        return true;
    if (keys & editor::kControlKey) {
        EditReversiCanvas *cell = reversiCanvas1(index);
        if (cell->EditCheck >= 0 && cell->EditCheck <= 3)
            cell->EditCheck = (cell->EditCheck + 1) % 4;
    }
    // The state is set without updating the cell itself, so the part of canvas1 under the overlay
    // is repainted to show it.
    canvas2_->update();
    canvas1_->update(canvas2_->geometry());
    // The drag handler used to run while the button of a taken press was
    // held, moving or not, so a plain click painted the cell under it; Qt
    // reports only movement, so the press takes that first step itself.
    // A Control-press only cycles, or the cycled cell would be painted over.
    if (!(keys & editor::kControlKey))
        Canvas2_MouseDrag(x, y, keys);
    return true;
}

// Paints the cell under the pointer. Points off the overlay are ignored. A point on its right or
// bottom edge, such as x = 338, still maps to column 9, because 338 / 34 truncates to 9.
void EditWindow::Canvas2_MouseDrag(int x, int y, Qt::KeyboardModifiers keys)
{
    // An error here is dropped; the next drag event is handled as usual.
    try {
        if (x < 0 || x > canvas2_->width() || y < 0 || y > canvas2_->height())
            return;
        const int index = cellAt(x, y);
        // myIndex_ remembers the last cell painted, so moving within one cell does not paint it
        // again.
        if (index == myIndex_)
            return;
        myIndex_ = index;
        int state;
        // Command or Alt paints an empty cell and Shift removes the cell; otherwise the tool
        // popup's state is used, with -1 for no current item clamped to 0, no cell.
        if (keys & (editor::kCommandKey | Qt::AltModifier))
            state = editor::EmptyCell;
        else if (keys & Qt::ShiftModifier)
            state = editor::NoCell;
        else
            state = std::clamp(popupMenu2_->currentIndex(), 0, 3);
        setCell(index, state);
    } catch (const std::exception &) {
    }
}

// Makes all 100 cells empty board cells with no start pieces; one canvas1 update repaints every
// cell at once.
void EditWindow::PushButton2_Action()
{
    for (int i = 0; i < 100; ++i)
        reversiCanvas1(i)->EditCheck = editor::EmptyCell;
    canvas1_->update();
}

// Removes every cell from the board; as with the whole-board button, a single canvas1 update
// redraws all the cells.
void EditWindow::PushButton3_Action()
{
    for (int i = 0; i < 100; ++i)
        reversiCanvas1(i)->EditCheck = editor::NoCell;
    canvas1_->update();
}

} // namespace editor
