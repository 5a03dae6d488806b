#pragma once
// The framework-style controls the main window's form is made of: timers with
// a mode, a six-page panel, toggle-capable bevel buttons, canvases with paint
// and mouse handlers, list boxes with a widths text and per-cell paint
// handlers, popup menus, progress wheels and separators. They keep the
// vocabulary the window's handlers are written in (Mode, Value, ListIndex…).

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class QPainter;

namespace controls {

// Fonts of the form. "Osaka" is the Japanese interface font the layout was
// drawn with; where it is missing a Japanese-capable font takes its place.
// Sizes are the layout's points, which were screen pixels.
QFont osakaFont(int size = 12);
// The font of the multi-column lists. The columns were measured in "Osaka",
// whose digits and Latin letters are half its size wide; where it is
// missing the fixed-pitch Japanese font takes its place before the
// proportional one, whose wider digits cut "総1800秒" in a 60-pixel column.
QFont osakaListFont(int size = 12);
// The platform's standard interface font at its default size, with the same
// Japanese fallbacks.
QFont systemFont(int size = 0);

// The three modes of a window timer.
namespace TimerMode {
enum Value : int {
    Off = 0,      // not running
    Single = 1,   // fires once, then is off
    Multiple = 2, // fires every period until switched off
};
} // namespace TimerMode

// A timer with the three modes of the original form (a TimerMode value).
class WindowTimer : public QTimer {
    Q_OBJECT
public:
    explicit WindowTimer(QObject *parent = nullptr);
    int Mode() const;
    // Setting Single or Multiple starts the timer from now; Off (or any
    // other number) stops it.
    void setMode(int mode);
    int Period() const { return interval(); }
    // Changing the period of a running timer keeps it running.
    void setPeriod(int ms) { setInterval(ms); }
Q_SIGNALS:
    void Action();

private:
    int mode_ = TimerMode::Off;
};

// The six-page panel; its value is the page shown.
class PagePanel : public QStackedWidget {
    Q_OBJECT
public:
    PagePanel(int pages, QWidget *parent);
    int value() const { return currentIndex(); }
    void setValue(int page);
    QWidget *page(int i) const { return widget(i); }
    std::function<void()> onMouseEnter;
    // After the panel resized its pages (shown or not).
    std::function<void()> onPagesResized;

protected:
    void enterEvent(QEnterEvent *e) override;
    // Every page follows the panel's size, shown or not, so the controls
    // locked to a page's edges are in place before the page is shown.
    void resizeEvent(QResizeEvent *e) override;
};

// A bevel button: a push button, or a toggle whose pressed state is its Value.
class BevelButton : public QPushButton {
    Q_OBJECT
public:
    BevelButton(bool toggle, QWidget *parent);
    bool isToggle() const { return isCheckable(); }
    bool Value() const { return isChecked(); }
    void setValue(bool pressed) { setChecked(pressed); }
};

// A drawing surface whose painting and mouse presses go to the window's
// handlers. The paint handler draws in the canvas's own pixels.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent);
    std::function<void(QPainter &)> onPaint;
    // Returns true when it handled the press.
    std::function<bool(int x, int y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

// A list box with a heading row, columns given by one widths text ("*" the
// rest of the width, 0 hidden but readable) and handlers that may paint a
// cell's background or text themselves.
class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent);
    void setColumnWidths(const QString &widths);
    void setHeadings(const QStringList &headings);
    // Dotted grid lines between rows and columns (the lists of the record pages).
    void setGridLines(bool on);

    int rowCount() const { return topLevelItemCount(); }
    void addRow(const QStringList &cells);
    void addRow(const QString &first) { addRow(QStringList{first}); }
    // Checked: a row or column outside the list throws OutOfBoundsException.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void deleteAllRows();
    int listIndex() const; // -1 when no row is selected
    void setListIndex(int row);
    // The text a cell shows: its whole text, or as much as its column
    // holds with an ellipsis, in the list's font at the column's width. A
    // cut cell's tooltip is its whole text.
    QString shownText(int row, int column) const;
    // Space between a cell's edges and its text, on each side.
    static constexpr int kCellInset = 2;

    // Each returns true when it did all the drawing.
    std::function<bool(QPainter &, const QRect &cell, int row, int column)> onCellBackgroundPaint;
    std::function<bool(QPainter &, const QRect &cell, int row, int column, int x, int y)> onCellTextPaint;
    // Returns true to keep the list from sorting (this list never sorts).
    std::function<bool(int column)> onHeaderPressed;
    std::function<void()> onDoubleClick;
    std::function<void()> onChange;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void applyWidths();
    QString widths_;
    bool grid_ = false;
    friend class ListBoxDelegate;
};

// A popup menu filled row by row; its Change event follows its ListIndex.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent);
    void addRow(const QString &text) { addItem(text); }
    void deleteAllRows() { clear(); }
    int rowCount() const { return count(); }
    int listIndex() const { return currentIndex(); }
    void setListIndex(int row) { setCurrentIndex(row); }
    QString rowText(int row) const { return itemText(row); }
};

// The small turning wheel shown while a request is out.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QTimer spin_;
    int step_ = 0;
};

// A horizontal rule centred in its box.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(QWidget *parent);
};

// A label as the form makes them: plain text, one line unless multi-line,
// never a link or rich text.
class StaticText : public QLabel {
    Q_OBJECT
public:
    explicit StaticText(QWidget *parent);
    void setTextColor(const QColor &c);
};

} // namespace controls
