#include "app/entry.h"

#include <QApplication>
#include <QMainWindow>

namespace app {

int run(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvar Online"));
    // Placeholder until the application object and the main window exist.
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Quelvar Online"));
    w.resize(640, 480);
    w.show();
    return qapp.exec();
}

} // namespace app
