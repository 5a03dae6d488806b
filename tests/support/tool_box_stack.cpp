// qvo-box-stack MODE: boxes opened one over another, through the program's
// own presenter, for a screenshot under Xvfb (what a person sees):
//   received  a box met while received bytes are handled (deferred by
//             showBox), then the end-of-match notice from its 500 ms timer,
//             which opens over it
//   files     two file notices of one moment, then the end-of-match notice
//   posted    as received, but the first box opened by a posted queued call
//             made here, for comparison
// It prints "up" once the top box has been up for a second and quits by
// itself after LIFE ms (default 4000).

#include "core/errors.h"
#include "core/file_write.h"
#include "core/global.h"
#include "core/seams.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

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
    QTimer::singleShot(1500, [] {
        std::printf("up\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(life, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
