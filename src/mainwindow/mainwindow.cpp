// The window itself: its accessor, its building, the directory of its
// members, the edge locks, the tab order and the menu items.
#include "mainwindow/mainwindow.h"

#include "core/control_chars.h"
#include "core/errors.h"
#include "mainwindow/matchhost.h"
#include "mainwindow/spectatehost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>

namespace mainwindow {

namespace {

// The sizes the form was laid out in: the window's content and the page panel
// (10 pixels taller than the window, so its bottom edge lies below it).
constexpr int kWidth = 500;
constexpr int kHeight = 520;
constexpr int kPanelHeight = 530;
constexpr int kMaxHeight = 32000;

} // namespace

} // namespace mainwindow

// ---------------------------------------------------------------- member table

namespace mainwindow {

void MemberTable::reset(int rows)
{
    rows_.clear();
    rows_.resize(std::max(0, rows));
}

const QString &MemberTable::cell(int row, int column) const
{
    core::errors::checkIndex(row, rowCount(), "member row");
    core::errors::checkIndex(column, Columns, "member column");
    return rows_[row][static_cast<std::size_t>(column)];
}

void MemberTable::setCell(int row, int column, const QString &text)
{
    core::errors::checkIndex(row, rowCount(), "member row");
    core::errors::checkIndex(column, Columns, "member column");
    rows_[row][static_cast<std::size_t>(column)] = text;
}

} // namespace mainwindow

// ---------------------------------------------------------------- the accessor

namespace mainwindow {

MainWindow *MainWindow::s_instance = nullptr;

MainWindow &MainWindow::instance()
{
    if (!s_instance) {
        // The constructor makes the window findable before it returns, so
        // the open event (and whatever it calls) reaches this same window.
        auto *w = new MainWindow();
        w->Event_Open();
    }
    return *s_instance;
}

MainWindow *MainWindow::existing() { return s_instance; }

MainWindow::AppLinks &MainWindow::appLinks()
{
    static AppLinks links;
    return links;
}

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    matchHost_ = std::make_unique<MainWindowMatchHost>(*this);
    match_ = std::make_unique<match::MatchController>(*matchHost_);
    spectateHost_ = std::make_unique<MainWindowSpectateHost>(*this);
    spectate_ = std::make_unique<match::Spectate>(*match_, *matchHost_, *spectateHost_);
    Layout();
    CreateControls();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { core::errors::guard([&] { applicationStateChanged(state); }); });
}

MainWindow::~MainWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The search must be stopped before the state it reads goes away.
    if (m_CPUThread1)
        m_CPUThread1->kill();
}

// ---------------------------------------------------------------- building

void MainWindow::Layout()
{
    if (appLinks().menuBar) {
        if (QMenuBar *bar = appLinks().menuBar())
            setMenuBar(bar);
    }
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("MainWindowContent"));
    central_->setMinimumSize(kWidth, kHeight);
    central_->setMaximumSize(kWidth, kMaxHeight);
    central_->installEventFilter(this);
    setCentralWidget(central_);

    setWindowTitle(QStringLiteral("Quelvar"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(kWidth, kHeight + bar);
}

void MainWindow::CreateControls()
{
    createLoungeChat();
    buildBoardArea();
    createPageControls();
    createLatePageControls();
    createMembers();
    finishForm();
}

void MainWindow::finishForm()
{
    // Hidden pages get their resize events only when shown, so the panel
    // says when it has resized them.
    m_PagePanel1->onPagesResized = [this] {
        for (int p = 0; p < m_PagePanel1->count(); ++p)
            applyAnchors(m_PagePanel1->page(p));
    };
    for (auto *field : {m_EditField2, m_EditField3})
        field->installEventFilter(this);
    applyTabOrder();
    applyAnchors(central_);
}

QWidget *MainWindow::parentFor(int page) const
{
    if (page >= 0)
        return m_PagePanel1->page(page);
    return central_;
}

void MainWindow::registerMember(QObject *object, const QString &name, int page, const QRect &rect, int locks, int tab,
                                int index)
{
    object->setObjectName(name);
    if (index < 0 || !registry_.contains(name))
        registry_.insert(name, object);
    directory_.append(mainwindow::DirectoryEntry{name, index, page, rect, locks, tab, object});
}

QObject *MainWindow::control(const QString &name) const { return registry_.value(name, nullptr); }

mainwindow::BoardCell *MainWindow::reversiCanvas1(int index) const
{
    return cells_[static_cast<std::size_t>(core::errors::checkedCell(index))];
}

QAction *MainWindow::menuItem(const QString &name) const
{
    if (QWidget *bar = menuWidget())
        return bar->findChild<QAction *>(name);
    return nullptr;
}

// ---------------------------------------------------------------- edge locks

void MainWindow::applyAnchors(QWidget *parent)
{
    const QSize base(kWidth, parent == central_ ? kHeight : kPanelHeight);
    const int dh = parent->height() - base.height();
    const int dw = parent->width() - base.width();
    for (const mainwindow::DirectoryEntry &e : std::as_const(directory_)) {
        if (e.locks == mainwindow::LockNone)
            continue;
        auto *w = qobject_cast<QWidget *>(e.object);
        if (!w || w->parentWidget() != parent)
            continue;
        QRect r = e.rect;
        if ((e.locks & mainwindow::LockTop) && (e.locks & mainwindow::LockBottom))
            r.setHeight(std::max(0, r.height() + dh));
        else if (e.locks & mainwindow::LockBottom)
            r.moveTop(r.top() + dh);
        if ((e.locks & mainwindow::LockLeft) && (e.locks & mainwindow::LockRight))
            r.setWidth(std::max(0, r.width() + dw));
        else if (e.locks & mainwindow::LockRight)
            r.moveLeft(r.left() + dw);
        w->setGeometry(r);
    }
}

// ---------------------------------------------------------------- tab order

void MainWindow::applyTabOrder()
{
    // Per parent, by tab number; equal numbers keep their creation order.
    QHash<QWidget *, QList<std::pair<int, QWidget *>>> chains;
    for (const mainwindow::DirectoryEntry &e : std::as_const(directory_)) {
        auto *w = qobject_cast<QWidget *>(e.object);
        if (!w || e.tab < 0)
            continue;
        chains[w->parentWidget()].append({e.tab, w});
    }
    for (auto it = chains.begin(); it != chains.end(); ++it) {
        auto &chain = it.value();
        std::stable_sort(chain.begin(), chain.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (int i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain[i - 1].second, chain[i].second);
    }
}

// ---------------------------------------------------------------- event routing

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w == central_)
            applyAnchors(w);
        return false;
    }
    const bool lounge = watched == m_EditField2;
    const bool game = watched == m_EditField3;
    if (!lounge && !game)
        return QMainWindow::eventFilter(watched, e);

    // The handlers ask whether the press is a contextual click and which
    // modifier keys are held.
    controls::noteInputEvent(e);
    bool handled = false;
    if (e->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
        core::errors::guard([&] {
            handled = lounge ? EditField2_MouseDown(pos.x(), pos.y()) : EditField3_MouseDown(pos.x(), pos.y());
        });
    } else if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The keys as the handlers know them: Return is CR, the keypad's
        // Enter ETX, told by the key itself. Any other key's control
        // character is dropped: under X11 Ctrl+C reads as ETX and Ctrl+M as
        // CR, and they must copy and do nothing as in every other field,
        // never send the line.
        QString key;
        if (k->key() == Qt::Key_Return)
            key = QStringLiteral("\r");
        else if (k->key() == Qt::Key_Enter)
            key = QString(QChar(3));
        else
            key = core::controlChars::withoutControl(k->text());
        core::errors::guard([&] { handled = lounge ? EditField2_KeyDown(key) : EditField3_KeyDown(key); });
    }
    return handled;
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    // Return presses the default button of the page shown.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_PagePanel1) {
        const QWidget *page = m_PagePanel1->currentWidget();
        for (const mainwindow::DirectoryEntry &entry : std::as_const(directory_)) {
            auto *b = qobject_cast<QPushButton *>(entry.object);
            if (b && b->isDefault() && b->parentWidget() == page && b->isVisible() && b->isEnabled()) {
                b->click();
                e->accept();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(e);
}

} // namespace mainwindow
