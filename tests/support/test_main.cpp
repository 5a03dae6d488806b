// The main of every Qt test program: one offscreen QApplication for the run.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A run-time folder of the run's own (owner-only, gone with it), which
    // every program the tests start inherits. Without one, the sound system
    // of a program started in a fresh home makes a new folder in /tmp whose
    // names follow one fixed sequence, and every later start tries each name
    // taken before it, on the window's thread: starts (and a quit signalled
    // meanwhile) grow slower with every test run the machine has had.
    QTemporaryDir runtime;
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
