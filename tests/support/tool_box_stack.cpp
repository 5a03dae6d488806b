// qvo-box-stack MODE: boxes opened one over another, through the program's
// own presenter, for a screenshot under Xvfb (what a person sees):
//   received  a box met while received bytes are handled (deferred by
//             showBox), then the end-of-match notice from its 500 ms timer,
//             which opens over it
//   files     two file notices of one moment, then the end-of-match notice
//   posted    as received, but the first box opened by a posted queued call
//             made here, for comparison
// It prints "up" once the top box has been up for a second and quits by
// itself after LIFE ms (default 4000). With CHECK=1 it instead looks at the
// screen until every box shows there what it draws (exit 0), or says which
// box the screen does not show and exits 1 after LIFE ms.

#include "core/errors.h"
#include "core/global.h"
#include "core/seams.h"
#include "core/write_notices.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The boxes in the order they opened: each nested box opens over the ones
// before it.
QList<QPointer<QMessageBox>> &opened()
{
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

class OpenOrder : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(o); box && !opened().contains(box))
                opened().append(box);
        return false;
    }
};

// The share of the pixels of a box, where no later box covers it, that the
// screen shows as the box draws them. A box that is up but never reached the
// screen (left black, or showing what lies under it) scores far below 1.
double shownShare(QMessageBox *box, const QList<QRect> &above)
{
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place(box->mapToGlobal(QPoint(0, 0)), drawn.size() / drawn.devicePixelRatio());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size() || drawn.isNull())
        return 0;
    qint64 same = 0;
    qint64 seen = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QPoint at = place.topLeft() + QPoint(x, y);
            if (std::any_of(above.begin(), above.end(), [&](const QRect &r) { return r.contains(at); }))
                continue;
            ++seen;
            same += drawn.pixel(x, y) == screen.pixel(x, y);
        }
    }
    return seen == 0 ? 0 : double(same) / double(seen);
}

// Every box that is up shows on the screen, where no later box covers it.
bool everyBoxShown(bool report)
{
    QList<QMessageBox *> up;
    for (const QPointer<QMessageBox> &box : opened())
        if (box && box->isVisible())
            up.append(box);
    bool all = up.size() >= 2;
    for (qsizetype i = 0; i < up.size(); ++i) {
        QList<QRect> above;
        for (qsizetype j = i + 1; j < up.size(); ++j)
            above.append(up[j]->frameGeometry());
        const double share = shownShare(up[i], above);
        if (report)
            std::printf("box \"%s\": %.0f%% of what shows of it on the screen\n",
                        qPrintable(up[i]->text().section(u'\n', 0, 0)), share * 100);
        all = all && share > 0.98;
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc == 2 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != QLatin1String("received") && mode != QLatin1String("files") && mode != QLatin1String("posted")) {
        std::fprintf(stderr, "usage: qvo-box-stack received|files|posted\n");
        return 2;
    }
    const int life = qEnvironmentVariableIsSet("LIFE") ? qEnvironmentVariableIntValue("LIFE") : 4000;
    QTimer::singleShot(0, [mode] {
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Caution;
        box.message = QStringLiteral("受信したデータを処理できませんでした");
        if (mode == QLatin1String("received")) {
            const core::errors::ReceivePath receiving;
            core::errors::showBox(box);
        } else if (mode == QLatin1String("posted")) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [box] { core::seams::presenter().show(nullptr, box); },
                Qt::QueuedConnection);
        } else {
            const QString home = QDir::homePath();
            core::fileWrite::tellNotWritten(home + QStringLiteral("/Documents/QuelvarOnline/Kifu/20261215.txt"),
                                            core::fileWrite::Cause::DiskFull);
            core::fileWrite::tellNotWritten(home + QStringLiteral("/Documents/QuelvarOnline/Kifu/wth_QVOkifu.wtb"),
                                            core::fileWrite::Cause::DiskFull);
        }
        core::myGlobal::MG_MsgPrint(QStringLiteral("相手が「まいった」しました"), QStringLiteral("あなたの勝ちです"));
    });
    if (qEnvironmentVariableIntValue("CHECK") == 1) {
        auto *order = new OpenOrder;
        order->setParent(&app);
        app.installEventFilter(order);
        // Looked at again until it holds: how soon the screen shows a box
        // is the display's business; a box that never shows fails at LIFE.
        auto *look = new QTimer(&app);
        QObject::connect(look, &QTimer::timeout, [] {
            if (everyBoxShown(false)) {
                everyBoxShown(true);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }
        });
        look->start(200);
        QTimer::singleShot(life, [] {
            everyBoxShown(true);
            std::printf("not every box is shown on the screen\n");
            std::fflush(stdout);
            QCoreApplication::exit(1);
        });
        return QApplication::exec();
    }
    QTimer::singleShot(1500, [] {
        std::printf("up\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(life, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
