#pragma once
// One cell of the board shape editor's grid: it shows its editor cell state
// (no cell, empty cell, white or black start piece) and takes no mouse; the
// window's overlay above the grid does.

#include <QWidget>

namespace editor {

class EditReversiCanvas : public QWidget {
    Q_OBJECT
public:
    EditReversiCanvas(int index, QWidget *parent);

    int index() const { return index_; }
    // The editor cell state: 0 no cell, 1 empty cell, 2 white, 3 black.
    int EditCheck = 0;

Q_SIGNALS:
    // Raised after the cell's own drawing.
    void Paint(QPainter &g);

protected:
    void paintEvent(QPaintEvent *) override;
    void Event_Paint(QPainter &g);

private:
    int index_;
};

} // namespace editor
