#pragma once
// The preferences window: a sheet on the main window whose controls hold
// working copies of the settings; nothing reaches the settings record until
// the user applies, and Cancel discards everything.

#include "controls/text_fields.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace settings {

// A filled rectangle that shows a colour and opens the colour picker when
// clicked.
class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    enum class Border { Plain, Bevel };
    ColorSwatch(Border border, QWidget *parent);
    QColor color() const { return color_; }
    void setColor(const QColor &c);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Border border_;
    QColor color_;
};

class PrefWindow : public QDialog {
    Q_OBJECT
public:
    // The accessor: the open preferences window, or a new one on that main
    // window. A closed window is gone; the next call makes a fresh one.
    static PrefWindow *instance(QWidget *mainWindow);
    static PrefWindow *existing();

    // Shows the window as a sheet on its main window (runs Event_Open).
    void showSheet();

    // Control accessors.
    QCheckBox *CheckBox1() const { return checkBox1_; }
    QCheckBox *CheckBox2() const { return checkBox2_; }
    QPushButton *PushButton1() const { return pushButton1_; }
    QPushButton *PushButton2() const { return pushButton2_; }
    controls::allEditfield *EditField1() const { return editField1_; }
    QLabel *StaticText1() const { return staticText1_; }
    ColorSwatch *Rectangle1() const { return rectangle1_; }
    QLabel *StaticText2() const { return staticText2_; }
    controls::allEditfield *EditField2() const { return editField2_; }
    QLabel *StaticText3() const { return staticText3_; }
    QCheckBox *CheckBox3() const { return checkBox3_; }
    QCheckBox *CheckBox4() const { return checkBox4_; }
    QCheckBox *CheckBox5() const { return checkBox5_; }
    QLabel *StaticText4() const { return staticText4_; }
    QLabel *StaticText5() const { return staticText5_; }
    QComboBox *PopupMenu1() const { return popupMenu1_; }
    QCheckBox *CheckBox6() const { return checkBox6_; }
    QCheckBox *CheckBox7() const { return checkBox7_; }
    QCheckBox *CheckBox8() const { return checkBox8_; }
    QLabel *StaticText6() const { return staticText6_; }
    ColorSwatch *Rectangle2() const { return rectangle2_; }
    QComboBox *PopupMenu2() const { return popupMenu2_; }
    QFrame *Separator1() const { return separator1_; }
    QPushButton *PushButton3() const { return pushButton3_; }
    QPushButton *PushButton4() const { return pushButton4_; }
    // The edit menu of both text fields.
    controls::EditCMenu *EditCMenu1() const { return editCMenu1_; }

    // Handlers.
    void PushButton1_Action();
    void PushButton2_Action();
    void Rectangle1_MouseDown();
    void CheckBox3_Action();
    void PopupMenu1_Change();
    void Rectangle2_MouseDown();
    void PopupMenu2_Change();
    void PushButton3_Action();
    void PushButton4_Action();
    void Event_Open();
    // A contextual click opens the window's edit menu on the field and is
    // consumed (true); any other press goes on to the field.
    bool EditField1_MouseDown(int x, int y);
    bool EditField2_MouseDown(int x, int y);

    // Three digits of a colour part: 5 gives "005".
    static QString MP_color(qint32 part);
    // Applies the controls to the settings record and closes the window;
    // returns false (window left open) when the apply was refused.
    bool MP_Setting();

    // How the time-limit field's text reads as seconds, clamped for the mode.
    static qint32 clampedTimeLimit(const QString &text, qint32 mode);

protected:
    void reject() override;

private:
    explicit PrefWindow(QWidget *mainWindow);
    void CreateControls();

    QString p_myName;
    QString p_myUserColor;
    qint32 p_TimeLimit = 0;

    QCheckBox *checkBox1_ = nullptr, *checkBox2_ = nullptr, *checkBox3_ = nullptr, *checkBox4_ = nullptr,
              *checkBox5_ = nullptr, *checkBox6_ = nullptr, *checkBox7_ = nullptr, *checkBox8_ = nullptr;
    QPushButton *pushButton1_ = nullptr, *pushButton2_ = nullptr, *pushButton3_ = nullptr, *pushButton4_ = nullptr;
    controls::allEditfield *editField1_ = nullptr, *editField2_ = nullptr;
    controls::EditCMenu *editCMenu1_ = nullptr;
    QLabel *staticText1_ = nullptr, *staticText2_ = nullptr, *staticText3_ = nullptr, *staticText4_ = nullptr,
           *staticText5_ = nullptr, *staticText6_ = nullptr;
    ColorSwatch *rectangle1_ = nullptr, *rectangle2_ = nullptr;
    QComboBox *popupMenu1_ = nullptr, *popupMenu2_ = nullptr;
    QFrame *separator1_ = nullptr;
};

} // namespace settings
