#pragma once
// Key presses as a real keyboard sends them under X11, which QTest's own
// key clicks do not match: with Control a letter's text is its control
// character (Ctrl+C gives "\x03", Ctrl+M "\r"), with Shift the key and its
// text are the shifted character's (Shift+. is Qt::Key_Greater, ">"), and
// the keypad's Enter is Qt::Key_Enter with the keypad modifier and "\r".
// A handler that reads the text where it should read the key shows here.

#include <QString>
#include <QTest>
#include <QWidget>

namespace testing_support {

struct RealKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The key event for key pressed with mods on a US or Japanese layout.
inline RealKey realKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    RealKey k{key, mods, QString()};
    const bool shift = mods & Qt::ShiftModifier;
    if (key == Qt::Key_Return) {
        k.text = QStringLiteral("\r");
        return k;
    }
    if (key == Qt::Key_Enter) {
        k.modifiers |= Qt::KeypadModifier;
        k.text = QStringLiteral("\r");
        return k;
    }
    if (shift && key == Qt::Key_Period)
        k.key = Qt::Key_Greater;
    else if (shift && key == Qt::Key_Comma)
        k.key = Qt::Key_Less;
    if (k.key < Qt::Key_Space || k.key > Qt::Key_AsciiTilde)
        return k;
    char c = static_cast<char>(k.key);
    if (c >= 'A' && c <= 'Z' && !shift)
        c = static_cast<char>(c - 'A' + 'a');
    // Control maps the letters and @ [ \ ] ^ _ onto the control characters.
    if ((mods & Qt::ControlModifier) && ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z')))
        c = static_cast<char>(c & 0x1f);
    k.text = QString(QChar(c));
    return k;
}

// Presses and releases the key on target as the keyboard would.
inline void realKeyClick(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    const RealKey k = realKey(key, mods);
    QTest::sendKeyEvent(QTest::Press, target, k.key, k.text, k.modifiers);
    QTest::sendKeyEvent(QTest::Release, target, k.key, k.text, k.modifiers);
}

} // namespace testing_support
