/*
 * Builds the program's widgets on Qt widgets: font helpers with fallback family lists, a timer
 * whose mode reads as off once it stops, a page stack, a canvas, a list box and small styled
 * pieces. The canvas, page stack and list hand painting, mouse and selection events to optional
 * callbacks, each run through core::errors::guard and skipped when unset. ListBox paints every
 * cell through ListBoxDelegate, which lets the list's background and text callbacks draw first,
 * then draws whatever they leave, eliding text to the column and adding grid lines. Column widths
 * come from a comma-separated text that is applied again on each resize.
 */
#include "controls/controls.h"

#include "core/errors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace controls {

namespace {

// The given family comes first, and an empty one adds nothing; the fixed fallback families always
// follow in this order.
QStringList japaneseFamilies(const QString &first)
{
    QStringList f;
    if (!first.isEmpty())
        f << first;
    f << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic") << QStringLiteral("Noto Sans CJK JP")
      << QStringLiteral("VL PGothic") << QStringLiteral("TakaoPGothic");
    return f;
}

} // namespace

QFont osakaFont(int size)
{
    QFont f;
    f.setFamilies(japaneseFamilies(QStringLiteral("Osaka")));
    // A size of zero or less falls back to 12 px; bold, italic and underline are cleared
    // explicitly.
    f.setPixelSize(size > 0 ? size : 12);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

QFont osakaListFont(int size)
{
    QFont f = osakaFont(size);
    QStringList families = f.families();
    // Moves IPAGothic to second place, right after Osaka: [Osaka, IPAPGothic, IPAGothic, ...]
    // becomes [Osaka, IPAGothic, IPAPGothic, ...].
    families.removeAll(QStringLiteral("IPAGothic"));
    families.insert(1, QStringLiteral("IPAGothic"));
    f.setFamilies(families);
    return f;
}

QFont systemFont(int size)
{
    QFont f = QApplication::font();
    QStringList families = japaneseFamilies(QString());
    // The application's own family leads, with the Japanese fallbacks after it; the default size
    // is 13 px.
    families.prepend(f.family());
    f.setFamilies(families);
    f.setPixelSize(size > 0 ? size : 13);
    return f;
}

// ---------------------------------------------------------------- WindowTimer

WindowTimer::WindowTimer(QObject *parent) : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, [this] {
        // A single-shot timer is marked off before Action is emitted, so a handler that reads
        // Mode() sees Off, and one that calls setMode again is not undone afterwards.
        if (isSingleShot())
            mode_ = TimerMode::Off;
        Q_EMIT Action();
    });
}

int WindowTimer::Mode() const
{
    // A single timer that has fired reads as off, as does one stopped from outside.
    return isActive() ? mode_ : TimerMode::Off;
}

void WindowTimer::setMode(int mode)
{
    // Any value other than Single or Multiple stops the timer. Setting a running mode calls
    // start() again, which restarts the interval from zero.
    if (mode == TimerMode::Single || mode == TimerMode::Multiple) {
        mode_ = mode;
        setSingleShot(mode == TimerMode::Single);
        start();
    } else {
        mode_ = TimerMode::Off;
        stop();
    }
}

// ---------------------------------------------------------------- PagePanel

PagePanel::PagePanel(int pages, QWidget *parent) : QStackedWidget(parent)
{
    // Pages start empty and are named page0, page1, and so on, in stack order.
    for (int i = 0; i < pages; ++i) {
        auto *p = new QWidget(this);
        p->setObjectName(QStringLiteral("page%1").arg(i));
        addWidget(p);
    }
}

void PagePanel::setValue(int page)
{
    // An out-of-range page goes to checkIndex before the current page is changed.
    core::errors::checkIndex(page, count(), "page");
    setCurrentIndex(page);
}

void PagePanel::resizeEvent(QResizeEvent *e)
{
    QStackedWidget::resizeEvent(e);
    // Every page, not only the shown one, is fitted to the contents rectangle before the callback
    // runs, so the callback sees the final geometry.
    for (int i = 0; i < count(); ++i)
        widget(i)->setGeometry(contentsRect());
    if (onPagesResized)
        core::errors::guard([this] { onPagesResized(); });
}

void PagePanel::enterEvent(QEnterEvent *e)
{
    QStackedWidget::enterEvent(e);
    if (onMouseEnter)
        core::errors::guard([this] { onMouseEnter(); });
}

// ---------------------------------------------------------------- BevelButton

BevelButton::BevelButton(bool toggle, QWidget *parent) : QPushButton(parent)
{
    setCheckable(toggle);
    setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::paintEvent(QPaintEvent *)
{
    if (!onPaint)
        return;
    QPainter p(this);
    core::errors::guard([&] { onPaint(p); });
}

void Canvas::mousePressEvent(QMouseEvent *e)
{
    bool handled = false;
    if (onMouseDown) {
        const QPoint pos = e->position().toPoint();
        // handled stays false unless the callback returns true. An unhandled press goes to
        // QWidget, which ignores it so the parent can receive it.
        core::errors::guard([&] { handled = onMouseDown(pos.x(), pos.y()); });
    }
    if (handled)
        e->accept();
    else
        QWidget::mousePressEvent(e);
}

// ---------------------------------------------------------------- ListBox

class ListBoxDelegate : public QStyledItemDelegate {
public:
    static QString elided(const QFontMetrics &metrics, const QString &text, int cellWidth)
    {
        // The inset is taken from both sides: a 100 px cell with an inset of k elides to 100 - 2k
        // pixels.
        return metrics.elidedText(text, Qt::ElideRight, cellWidth - 2 * ListBox::kCellInset);
    }

    // Where a cell's text lies: its ascent and descent centred in the row
    // less the row's last pixel line (the lists' dividing or grid line).
    static int textTop(int cellHeight, const QFontMetrics &metrics) { return (cellHeight - 1 - metrics.height()) / 2; }
    static QRect textBox(const QRect &cell, const QFontMetrics &metrics)
    {
        return QRect(cell.left(), cell.top() + textTop(cell.height(), metrics), cell.width(), metrics.height());
    }
    static int baselineIn(int cellHeight, const QFontMetrics &metrics)
    {
        return textTop(cellHeight, metrics) + metrics.ascent();
    }

    explicit ListBoxDelegate(ListBox *list) : QStyledItemDelegate(list), list_(list) {}

    // A row holds the text's whole height, one free pixel line under it and
    // the last line, where the lists draw their dividing lines: text down to
    // the last line put an underscore on the divider, where it disappeared
    // ("alice_the_great" read "alice the great").
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least the font height plus 2, for the free line and the divider line.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2));
        return size;
    }

    // A cell its column cuts shows its whole text while the pointer rests on
    // it ("オクト盤…" could be any of three boards); over a cell shown whole
    // the list's own help shows, as before.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Only cells of top-level rows take this path, and the tooltip shows only when the elided
        // text differs from the whole text.
        if (event && view && event->type() == QEvent::ToolTip && index.isValid() && !index.parent().isValid()) {
            const QString whole = index.data(Qt::DisplayRole).toString();
            if (list_->shownText(index.row(), index.column()) != whole) {
                QToolTip::showText(event->globalPos(), whole, view->viewport(), view->visualRect(index));
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QRect r = opt.rect;
        const QRect local(0, 0, r.width(), r.height());
        const int row = index.row();
        const int column = index.column();

        bool backgroundDone = false;
        // The background callback draws in cell-local coordinates, clipped to the cell. Returning
        // true skips the style's panel, including its selection highlight.
        if (list_->onCellBackgroundPaint) {
            p->save();
            p->translate(r.topLeft());
            p->setClipRect(local);
            core::errors::guard([&] { backgroundDone = list_->onCellBackgroundPaint(*p, local, row, column); });
            p->restore();
        }
        if (!backgroundDone) {
            QStyleOptionViewItem bg(opt);
            // The text is cleared so the style draws only the panel and selection, leaving the
            // text to the code below.
            bg.text.clear();
            const QWidget *w = opt.widget;
            QStyle *style = w ? w->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, w);
        }

        bool textDone = false;
        // A text handler that leaves the drawing to the list may set the
        // colour the list then draws the text in.
        std::optional<QColor> handlerColour;
        if (list_->onCellTextPaint) {
            p->save();
            p->translate(r.topLeft());
            p->setClipRect(local);
            // The pen starts as NoPen, so any pen the callback sets can be detected afterwards and
            // taken as the text colour.
            p->setPen(Qt::NoPen);
            const int x = ListBox::kCellInset;
            const int y = baselineIn(r.height(), opt.fontMetrics);
            core::errors::guard([&] { textDone = list_->onCellTextPaint(*p, local, row, column, x, y); });
            if (p->pen().style() != Qt::NoPen)
                handlerColour = p->pen().color();
            p->restore();
        }
        if (!textDone) {
            p->save();
            const bool selected = opt.state & QStyle::State_Selected;
            // A selected row always uses the highlighted-text colour. Otherwise the item's
            // foreground role applies, and the handler's colour overrides that.
            p->setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
            const QVariant fg = index.data(Qt::ForegroundRole);
            if (!selected && fg.canConvert<QBrush>())
                p->setPen(fg.value<QBrush>().color());
            if (!selected && handlerColour)
                p->setPen(*handlerColour);
            p->setFont(opt.font);
            const QRect textRect =
                textBox(r, opt.fontMetrics).adjusted(ListBox::kCellInset, 0, -ListBox::kCellInset, 0);
            const QString text = elided(opt.fontMetrics, index.data(Qt::DisplayRole).toString(), r.width());
            // With no horizontal alignment given, the text is left-aligned; vertical alignment is
            // always centred in the text box.
            Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            if (!(align & Qt::AlignHorizontal_Mask))
                align |= Qt::AlignLeft;
            p->drawText(textRect, static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text);
            p->restore();
        }

        // Dotted lines along each cell's bottom and right edges build the grid.
        if (list_->grid_) {
            p->save();
            QPen pen(opt.palette.color(QPalette::Mid));
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomRight());
            p->restore();
        }
    }

private:
    ListBox *list_;
};

ListBox::ListBox(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The horizontal scroll bar is off because applyWidths fits star columns to the viewport's
    // width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    // The delegate is parented to the list, which owns it; it reads the list's callbacks and grid_
    // on every paint.
    setItemDelegate(new ListBoxDelegate(this));

    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (onHeaderPressed)
            core::errors::guard([&] { onHeaderPressed(column); });
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (onDoubleClick)
            core::errors::guard([&] { onDoubleClick(); });
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (onChange)
            core::errors::guard([&] { onChange(); });
    });
}

void ListBox::setHeadings(const QStringList &headings)
{
    setColumnCount(static_cast<int>(headings.size()));
    setHeaderLabels(headings);
    applyWidths();
}

void ListBox::setColumnWidths(const QString &widths)
{
    widths_ = widths;
    applyWidths();
}

void ListBox::setGridLines(bool on)
{
    grid_ = on;
    viewport()->update();
}

void ListBox::applyWidths()
{
    // One entry per column: a number is a width in pixels, "*" takes an equal share of what
    // remains, and 0, text or a missing entry hides the column. With a viewport of 400 and
    // "50,*,0,*", the fixed width is 50 and there are two stars, so each star gets (400 - 50) / 2
    // = 175 and column 2 is hidden. A negative remainder becomes 0, and pixels lost to integer
    // division are left unused.
    const QStringList parts = widths_.split(QLatin1Char(','));
    const int columns = columnCount();
    int fixed = 0;
    int stars = 0;
    for (int c = 0; c < columns; ++c) {
        const QString w = c < parts.size() ? parts[c].trimmed() : QString();
        if (w == QLatin1String("*"))
            ++stars;
        else
            fixed += w.toInt();
    }
    // Before layout the viewport can be 0 wide, so the widget's own width stands in.
    const int avail = viewport()->width() > 0 ? viewport()->width() : width();
    const int rest = stars > 0 ? std::max(0, (avail - fixed) / stars) : 0;
    for (int c = 0; c < columns; ++c) {
        const QString w = c < parts.size() ? parts[c].trimmed() : QString();
        header()->setSectionResizeMode(c, QHeaderView::Fixed);
        if (w == QLatin1String("*")) {
            setColumnHidden(c, false);
            header()->resizeSection(c, rest);
        } else if (w.toInt() <= 0) {
            // Hidden, but its cells still hold what the handlers read.
            setColumnHidden(c, true);
        } else {
            setColumnHidden(c, false);
            header()->resizeSection(c, w.toInt());
        }
    }
}

void ListBox::resizeEvent(QResizeEvent *e)
{
    QTreeWidget::resizeEvent(e);
    // Applied again on every resize, so star columns follow the list's width.
    applyWidths();
}

void ListBox::addRow(const QStringList &cells)
{
    auto *item = new QTreeWidgetItem();
    // Cells beyond the column count are dropped, and columns with no cell stay empty.
    for (int c = 0; c < cells.size() && c < columnCount(); ++c)
        item->setText(c, cells[c]);
    addTopLevelItem(item);
}

QString ListBox::shownText(int row, int column) const
{
    // Measures with the list's own font and the column's current section width, the same elision
    // that paint applies.
    return ListBoxDelegate::elided(QFontMetrics(font()), cell(row, column), header()->sectionSize(column));
}

QString ListBox::cell(int row, int column) const
{
    // A bad row or column goes to checkIndex before any item is touched.
    core::errors::checkIndex(row, rowCount(), "row");
    core::errors::checkIndex(column, columnCount(), "column");
    return topLevelItem(row)->text(column);
}

void ListBox::setCell(int row, int column, const QString &text)
{
    core::errors::checkIndex(row, rowCount(), "row");
    core::errors::checkIndex(column, columnCount(), "column");
    topLevelItem(row)->setText(column, text);
}

void ListBox::deleteAllRows() { clear(); }

int ListBox::listIndex() const
{
    const auto selected = selectedItems();
    // -1 when nothing is selected.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::setListIndex(int row)
{
    // Any out-of-range row, -1 included, clears the selection instead of failing.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    setCurrentItem(topLevelItem(row));
}

// ---------------------------------------------------------------- PopupMenu

PopupMenu::PopupMenu(QWidget *parent) : QComboBox(parent) {}

// ---------------------------------------------------------------- ProgressWheel

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent)
{
    spin_.setInterval(80);
    connect(&spin_, &QTimer::timeout, this, [this] {
        // Twelve spokes and one step every 80 ms make one turn every 960 ms.
        step_ = (step_ + 1) % 12;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    // The outer radius is half the smaller side less 1 px, and spokes start at half that radius.
    const double outer = std::min(width(), height()) / 2.0 - 1;
    const double inner = outer / 2.0;
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        // The spoke at step_ is darkest at 60, and each spoke after it is 15 lighter, up to 225
        // for the spoke just before it; as step_ advances, the darkest spoke moves around the
        // wheel.
        const int shade = 60 + ((i - step_ + 12) % 12) * 15;
        p.setPen(QPen(QColor(shade, shade, shade), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * inner, std::sin(a) * inner),
                   c + QPointF(std::cos(a) * outer, std::sin(a) * outer));
    }
}

void ProgressWheel::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The wheel spins only while shown; hideEvent stops it.
    spin_.start();
}

void ProgressWheel::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    spin_.stop();
}

// ---------------------------------------------------------------- Separator

Separator::Separator(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

// ---------------------------------------------------------------- StaticText

StaticText::StaticText(QWidget *parent) : QLabel(parent)
{
    // Plain text with no interaction, so markup and links in the text show as typed.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StaticText::setTextColor(const QColor &c)
{
    QPalette pal = palette();
    // Both WindowText and Text are set, so the colour holds for the roles a style may use for a
    // label.
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

} // namespace controls
