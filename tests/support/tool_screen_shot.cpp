// qvo-screen-shot OUT.png: the whole screen of $DISPLAY as a PNG, read from
// the screen itself. `xwd -root` draws a window that was mapped over another
// window of the same program as a black rectangle although the screen shows
// it painted, so the visual checks take their pictures with this instead.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvo-screen-shot OUT.png\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "qvo-screen-shot: no picture of the screen written to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
