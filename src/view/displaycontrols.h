#pragma once
// The see-through controls of the game page. None of them paints anything
// of its own: the board picture under them shows what they hold.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace game {
class GameHost;
}

namespace view {

// The game page's 500x400 canvas under the cells, showing the board picture.
class BackgroundCanvas : public QWidget {
    Q_OBJECT
public:
    BackgroundCanvas(game::GameHost *host, QWidget *parent = nullptr);
    // Puts a freshly composed board picture on the canvas.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    game::GameHost *host_;
    QImage picture_;
    bool painting_ = false;
};

// The message line.
class MassageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MassageCanvas(QWidget *parent = nullptr);
    QString p_Text;
    // Replaces the line and tells whoever listens (a screen reader label, a test).
    void setText(const QString &text)
    {
        p_Text = text;
        Q_EMIT TextSet(text);
    }

Q_SIGNALS:
    void TextSet(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override {}
};

// The side information and the result banner.
class InfoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit InfoCanvas(QWidget *parent = nullptr);
    QString p_Text;     // side information, lines ended by CR
    QString p_Text2;    // banner text
    int p_WinCheck = 0; // 0 none, 1 win, 2 loss, 3 draw, 4 end of a watched game
    // Sets the banner for a result banner code and has the picture recomposed.
    void MP_WinInfo(int code);
    // The canvas under this control, repainted when the banner changes.
    void setBackdrop(QWidget *canvas) { backdrop_ = canvas; }

protected:
    void paintEvent(QPaintEvent *) override {}
    // A line cut to the control's width shows whole while the pointer rests
    // on the control.
    bool event(QEvent *e) override;

private:
    QPointer<QWidget> backdrop_;
};

// The on-board button (ends a match or leaves a watched game). Its press
// is the window's to handle, through the MouseDown signal.
class RStartButtonCanvas : public QWidget {
    Q_OBJECT
public:
    RStartButtonCanvas(game::GameHost *host, QWidget *parent = nullptr);
    bool p_OverCheck = false;
    QImage Pic; // button picture through its mask; null until first built

    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_Paint();

Q_SIGNALS:
    void MouseDown(int x, int y);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    game::GameHost *host_;
};

} // namespace view
