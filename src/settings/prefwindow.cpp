/*
 * Shows the preferences sheet and copies settings between it and the shared record
 * core::myGlobal::Pref(). One window exists at a time, reached through instance() or existing();
 * showSheet() first fills the controls from the record, and Event_Open also keeps the name, name
 * colour and time limit it found so that MP_Setting can tell what changed. MP_Setting checks the
 * name, writes every control back into the record, tells the host of a new name colour or time
 * limit, and closes the sheet. The registration and ID buttons open a host page and then save the
 * same way.
 */
#include "settings/prefwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/shellhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace settings {

namespace {

// Holds the one open window. A QPointer turns null by itself when the window it points to is
// deleted, and the window deletes itself on close, so a closed sheet is never handed out again.
QPointer<PrefWindow> &current()
{
    static QPointer<PrefWindow> w;
    return w;
}

// A number read from typed or stored text: leading blanks, an optional sign,
// digits and a fraction; 0 when the text does not begin with a number.
double readNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    int start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    // An overflow to infinity or a NaN also reads as 0, which keeps the later casts to int
    // defined.
    return ok && std::isfinite(v) ? v : 0.0;
}

// One colour part of a colour text: three bytes from the given offset.
int colourPart(const QByteArray &text, int offset)
{
    // Reads the fixed-width form that MP_color writes, three digits per part. For example,
    // "000140000" gives parts 0, 140 and 0. A short or garbled text still yields a part clamped to
    // 0..255.
    const double v = readNumber(QString::fromLatin1(text.mid(offset, 3)));
    return qBound(0, static_cast<int>(v), 255);
}

void refuse(const QString &message, bool beep)
{
    // Some refusals beep first and others do not; the empty-name refusal is the silent one.
    if (beep)
        core::seams::services().beeper->beep();
    core::myGlobal::MG_MsgPrint(message, QString());
}

QFont textFont(int points)
{
    QFont f(QStringLiteral("Osaka"));
    f.setPointSize(points);
    return f;
}

} // namespace

ColorSwatch::ColorSwatch(Border border, QWidget *parent) : QWidget(parent), border_(border) {}

void ColorSwatch::setColor(const QColor &c)
{
    color_ = c;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, color_);
    // Plain draws a one-pixel black outline, shrunk by one pixel so it stays inside the widget.
    // Bevel draws white top and left edges with black bottom and right edges, which makes the
    // swatch look raised.
    if (border_ == Border::Plain) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::black);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

void ColorSwatch::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted for every button so it does not reach the dialog, but only the left
    // button emits clicked.
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

PrefWindow *PrefWindow::instance(QWidget *mainWindow)
{
    // Builds the window on first use, or again after the previous one was closed and current() was
    // cleared.
    if (!current())
        current() = new PrefWindow(mainWindow);
    return current();
}

PrefWindow *PrefWindow::existing() { return current(); }

PrefWindow::PrefWindow(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PrefWindow"));
    setWindowTitle(QStringLiteral("環境設定"));
    setFixedSize(500, 400);
    // Window-modal with WA_DeleteOnClose: the sheet blocks only the main window and is freed after
    // it closes, which is why current() must not be trusted after close.
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
}

void PrefWindow::CreateControls()
{
    const QFont font12 = textFont(12);
    auto check = [&](const char *name, const QString &text, int x, int y, bool on) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(font12);
        c->setGeometry(x, y, 220, 22);
        c->setChecked(on);
        return c;
    };
    auto label = [&](const char *name, const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font12);
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(x, y, w, 22);
        return l;
    };
    auto button = [&](const char *name, const QString &text, int x, int w) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 356, w, 28);
        // Auto-default is turned off on every button, so Return triggers only PushButton1, which
        // is made the default explicitly below.
        b->setAutoDefault(false);
        return b;
    };

    checkBox1_ = check("CheckBox1", QStringLiteral("サウンド"), 20, 226, true);
    checkBox2_ = check("CheckBox2", QStringLiteral("アニメーション"), 20, 252, true);
    pushButton1_ = button("PushButton1", QStringLiteral("設定"), 392, 88);
    pushButton1_->setFont(font12);
    pushButton1_->setDefault(true);
    pushButton2_ = button("PushButton2", QStringLiteral("キャンセル"), 296, 88);
    pushButton2_->setFont(font12);

    editField1_ = new controls::allEditfield(this);
    editField1_->setObjectName(QStringLiteral("EditField1"));
    editField1_->setFont(font12);
    editField1_->setGeometry(130, 20, 192, 22);
    staticText1_ = label("StaticText1", QStringLiteral("名前:"), 20, 20, 100);
    rectangle1_ = new ColorSwatch(ColorSwatch::Border::Plain, this);
    rectangle1_->setObjectName(QStringLiteral("Rectangle1"));
    rectangle1_->setGeometry(130, 52, 100, 22);
    rectangle1_->setColor(QColor(0, 0, 255));
    staticText2_ = label("StaticText2", QStringLiteral("名前の色:"), 20, 52, 100);

    editField2_ = new controls::allEditfield(this);
    editField2_->setObjectName(QStringLiteral("EditField2"));
    editField2_->setFont(font12);
    // Four characters are enough for the largest allowed limit, 1800. Longer or out-of-range input
    // is still caught by clampedTimeLimit.
    editField2_->setMaxLength(4);
    editField2_->setGeometry(130, 116, 60, 22);
    staticText3_ = label("StaticText3", QStringLiteral("制限時間(秒):"), 20, 116, 108);
    editCMenu1_ = new controls::EditCMenu(this);
    editCMenu1_->setObjectName(QStringLiteral("EditCMenu1"));
    // Both edit fields hand their mouse-down to MG_EditMenu and share the single editCMenu1_.
    controls::bindMouseDown(editField1_, [this](int x, int y) { return EditField1_MouseDown(x, y); });
    controls::bindMouseDown(editField2_, [this](int x, int y) { return EditField2_MouseDown(x, y); });
    checkBox3_ = check("CheckBox3", QStringLiteral("総合持ち時間制"), 204, 116, true);
    checkBox4_ = check("CheckBox4", QStringLiteral("自分"), 260, 252, false);
    checkBox4_->setFixedWidth(80);
    checkBox5_ = check("CheckBox5", QStringLiteral("相手"), 350, 252, false);
    checkBox5_->setFixedWidth(80);
    staticText4_ = label("StaticText4", QStringLiteral("置ける場所に色をつける"), 260, 226, 220);
    staticText5_ = label("StaticText5", QStringLiteral("※最大1800秒（30分）"), 250, 148, 230);

    popupMenu1_ = new QComboBox(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->setFont(textFont(10));
    popupMenu1_->addItem(QStringLiteral("持ち時間選択"));
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30})
        popupMenu1_->addItem(QString::number(m) + QStringLiteral("分"), m * 60);
    popupMenu1_->setGeometry(130, 148, 110, 22);
    // The list starts disabled; CheckBox3_Action enables it only when the total-time box is
    // checked.
    popupMenu1_->setEnabled(false);

    checkBox6_ = check("CheckBox6", QStringLiteral("残り時間バーを表示する"), 130, 180, true);
    checkBox7_ = check("CheckBox7", QStringLiteral("棋譜を保存する"), 20, 278, false);
    checkBox8_ = check("CheckBox8", QStringLiteral("Thorデータベースに追加"), 40, 302, false);
    staticText6_ = label("StaticText6", QStringLiteral("ボードの色:"), 20, 84, 100);
    rectangle2_ = new ColorSwatch(ColorSwatch::Border::Bevel, this);
    rectangle2_->setObjectName(QStringLiteral("Rectangle2"));
    rectangle2_->setGeometry(130, 84, 100, 22);
    rectangle2_->setColor(QColor(0, 140, 0));

    popupMenu2_ = new QComboBox(this);
    popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    popupMenu2_->addItem(QStringLiteral("色選択"));
    popupMenu2_->addItem(QStringLiteral("ブルー"), QColor(0, 124, 175));
    popupMenu2_->addItem(QStringLiteral("グリーン"), QColor(0, 140, 0));
    popupMenu2_->addItem(QStringLiteral("レッド"), QColor(200, 0, 0));
    popupMenu2_->addItem(QStringLiteral("グレー"), QColor(100, 100, 100));
    popupMenu2_->setGeometry(240, 84, 120, 22);

    separator1_ = new QFrame(this);
    separator1_->setObjectName(QStringLiteral("Separator1"));
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    separator1_->setGeometry(20, 212, 460, 4);

    pushButton3_ = button("PushButton3", QStringLiteral("ユーザー登録..."), 128, 130);
    pushButton4_ = button("PushButton4", QStringLiteral("ID復帰..."), 20, 100);

    // Every handler runs inside core::errors::guard instead of being connected directly.
    connect(pushButton1_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton1_Action(); }); });
    connect(pushButton2_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton2_Action(); }); });
    connect(pushButton3_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton3_Action(); }); });
    connect(pushButton4_, &QPushButton::clicked, this,
            [this] { core::errors::guard([this] { PushButton4_Action(); }); });
    connect(rectangle1_, &ColorSwatch::clicked, this,
            [this] { core::errors::guard([this] { Rectangle1_MouseDown(); }); });
    connect(rectangle2_, &ColorSwatch::clicked, this,
            [this] { core::errors::guard([this] { Rectangle2_MouseDown(); }); });
    connect(checkBox3_, &QCheckBox::toggled, this, [this] { core::errors::guard([this] { CheckBox3_Action(); }); });
    connect(popupMenu1_, &QComboBox::currentIndexChanged, this,
            [this] { core::errors::guard([this] { PopupMenu1_Change(); }); });
    connect(popupMenu2_, &QComboBox::currentIndexChanged, this,
            [this] { core::errors::guard([this] { PopupMenu2_Change(); }); });
}

void PrefWindow::showSheet()
{
    // The controls are filled before open(), so the sheet never appears with its default values.
    Event_Open();
    open();
}

void PrefWindow::Event_Open()
{
    const core::Preference &pref = core::myGlobal::Pref();
    core::ShellHost &host = core::host();
    checkBox1_->setChecked(pref.SoundCheck != 0);
    // The checkbox is the inverse of the stored flag: a checked box means Anime is 0, and
    // MP_Setting writes it back the same way.
    checkBox2_->setChecked(pref.Anime == 0);
    editField1_->setText(pref.UserName);
    p_myName = pref.UserName;
    // While logged in the name cannot be edited, which matches the check in MP_Setting.
    if (host.loggedIn())
        editField1_->setEnabled(false);
    const QByteArray colour = pref.UserColor.toUtf8();
    rectangle1_->setColor(QColor(colourPart(colour, 0), colourPart(colour, 3), colourPart(colour, 6)));
    p_myUserColor = pref.UserColor;
    rectangle2_->setColor(
        QColor(qBound(0, pref.BoardColorR, 255), qBound(0, pref.BoardColorG, 255), qBound(0, pref.BoardColorB, 255)));
    p_TimeLimit = pref.TimeLimit;
    {
        // The signal is blocked so that setting the box does not run CheckBox3_Action a second
        // time. Since toggled fires only on a real change, the explicit call after the block makes
        // sure the list and note are set in both cases.
        const QSignalBlocker block(checkBox3_);
        checkBox3_->setChecked(pref.TimeLimitMode == 0);
    }
    CheckBox3_Action();
    // This must come after CheckBox3_Action, which overwrites the field with a default of 600 or
    // 180; here the stored limit replaces that default.
    editField2_->setText(QString::number(pref.TimeLimit));
    if (host.playState() == core::PlayState::Playing) {
        checkBox3_->setEnabled(false);
        editField2_->setEnabled(false);
        popupMenu1_->setEnabled(false);
    }
    checkBox6_->setChecked(pref.NokorijikanBar == 1);
    if (pref.OkerubashoColorJibun == 1)
        checkBox4_->setChecked(true);
    if (pref.OkerubashoColorAite == 1)
        checkBox5_->setChecked(true);
    // KifuKiroku is 0 for no record, 1 for record only, and 2 for record plus the database entry;
    // the two boxes split that value.
    checkBox7_->setChecked(pref.KifuKiroku >= 1);
    checkBox8_->setChecked(pref.KifuKiroku == 2);
}

void PrefWindow::CheckBox3_Action()
{
    // Resetting to the prompt entry triggers PopupMenu1_Change, which ignores index 0. Switching
    // modes therefore always leaves that mode's default limit in the field.
    popupMenu1_->setCurrentIndex(0);
    if (checkBox3_->isChecked()) {
        popupMenu1_->setEnabled(true);
        editField2_->setText(QStringLiteral("600"));
        staticText5_->setText(QStringLiteral("※最大1800秒（30分）"));
    } else {
        popupMenu1_->setEnabled(false);
        editField2_->setText(QStringLiteral("180"));
        staticText5_->setText(QStringLiteral("※最大600秒（10分）"));
    }
}

void PrefWindow::PopupMenu1_Change()
{
    // An entry picked while the list applies, such as 300 for the fifth entry, is written into the
    // field as seconds.
    if (!checkBox3_->isChecked() || popupMenu1_->currentIndex() <= 0)
        return;
    editField2_->setText(QString::number(popupMenu1_->currentData().toInt()));
}

void PrefWindow::PopupMenu2_Change()
{
    if (popupMenu2_->currentIndex() <= 0)
        return;
    // Only the swatch changes here; the record gets the colour in MP_Setting.
    rectangle2_->setColor(popupMenu2_->currentData().value<QColor>());
}

void PrefWindow::Rectangle1_MouseDown()
{
    QColor c = rectangle1_->color();
    // The picker starts from the swatch's current colour and returns true only when one is chosen.
    // Otherwise the swatch keeps its colour.
    if (core::seams::services().colorPicker->pick(this, QStringLiteral("名前の色"), c))
        rectangle1_->setColor(c);
}

void PrefWindow::Rectangle2_MouseDown()
{
    QColor c = rectangle2_->color();
    if (core::seams::services().colorPicker->pick(this, QStringLiteral("ボードの色"), c))
        rectangle2_->setColor(c);
}

bool PrefWindow::EditField1_MouseDown(int, int) { return controls::MG_EditMenu(editField1_, editCMenu1_); }

bool PrefWindow::EditField2_MouseDown(int, int) { return controls::MG_EditMenu(editField2_, editCMenu1_); }

void PrefWindow::PushButton1_Action() { MP_Setting(); }

void PrefWindow::PushButton2_Action()
{
    // Clearing current() before close means a later instance() builds a fresh window instead of
    // returning this one while it waits to be deleted.
    if (current() == this)
        current() = nullptr;
    done(QDialog::Rejected);
    close();
}

void PrefWindow::reject()
{
    // Escape and the window's close go through the same path as the cancel button.
    core::errors::guard([this] { PushButton2_Action(); });
}

void PrefWindow::PushButton3_Action()
{
    core::ShellHost &host = core::host();
    if (host.playState() == core::PlayState::Playing) {
        refuse(QStringLiteral("対戦中はユーザー登録できません"), true);
    } else {
        host.setRegistrationName(core::myGlobal::Pref().KiokuUserName);
        host.showPage(4);
    }
    // The settings are saved and the sheet closed even after a refusal. If MP_Setting itself
    // refuses, for example because the name is empty, the sheet stays open while the page has
    // already been shown.
    MP_Setting();
}

void PrefWindow::PushButton4_Action()
{
    core::ShellHost &host = core::host();
    if (host.loginToggleDown())
        refuse(QStringLiteral("ログイン中はID復帰できません"), true);
    else
        host.showPage(5);
    MP_Setting();
}

QString PrefWindow::MP_color(qint32 part)
{
    const QString t = QString::number(part);
    // Pads a part to three digits: 7 gives "007", 42 gives "042" and 255 gives "255". A text of
    // four or more characters gives "000".
    switch (t.size()) {
    case 1: return QStringLiteral("00") + t;
    case 2: return QStringLiteral("0") + t;
    case 3: return t;
    default: return QStringLiteral("000");
    }
}

qint32 PrefWindow::clampedTimeLimit(const QString &text, qint32 mode)
{
    const double v = readNumber(text);
    // Mode 0 (the total-time box checked) accepts 60 to 1800 and otherwise uses 600. Mode 1
    // accepts 6 to 600 and otherwise uses 180. Fractions are cut, so "90.7" gives 90, and "2000"
    // in mode 0 gives 600.
    if (mode == 0)
        return v >= 60 && v <= 1800 ? static_cast<qint32>(v) : 600;
    return v >= 6 && v <= 600 ? static_cast<qint32>(v) : 180;
}

bool PrefWindow::MP_Setting()
{
    core::Preference &pref = core::myGlobal::Pref();
    core::ShellHost &host = core::host();
    const QString name = editField1_->text();
    if (name.isEmpty()) {
        refuse(QStringLiteral("名前を入力してください"), false);
        return false;
    }
    pref.SoundCheck = checkBox1_->isChecked() ? 1 : 0;
    pref.Anime = checkBox2_->isChecked() ? 0 : 1;
    // Length is counted in code points, so a character outside the basic plane counts once,
    // matching cutName's rule of counting characters.
    if (name.toUcs4().size() > 12) {
        refuse(QStringLiteral("名前は最大12文字までです"), true);
        return false;
    }
    // The comparison ignores case, so a logged-in user may change only the case of the name's
    // letters.
    if (QString::compare(name, pref.UserName, Qt::CaseInsensitive) != 0 && host.loggedIn()) {
        refuse(QStringLiteral("ログイン中は名前を変更できません"), true);
        return false;
    }

    const bool computer = host.computerMode();
    if (!computer)
        pref.UserName = name;
    // In computer mode the field shows the computer account's name; the
    // user's own name stays where it is.
    if (!computer)
        pref.KiokuUserName = name;
    const QColor nameColour = rectangle1_->color();
    // Stored as nine digits, three per part; blue (0,0,255) becomes "000000255", which colourPart
    // reads back in Event_Open.
    pref.UserColor = MP_color(nameColour.red()) + MP_color(nameColour.green()) + MP_color(nameColour.blue());
    host.forgetTemporaryName();
    const QColor board = rectangle2_->color();
    pref.BoardColorR = board.red();
    pref.BoardColorG = board.green();
    pref.BoardColorB = board.blue();
    pref.TimeLimitMode = checkBox3_->isChecked() ? 0 : 1;
    pref.TimeLimit = clampedTimeLimit(editField2_->text(), pref.TimeLimitMode);
    pref.NokorijikanBar = checkBox6_->isChecked() ? 1 : 0;
    pref.OkerubashoColorJibun = checkBox4_->isChecked() ? 1 : 0;
    pref.OkerubashoColorAite = checkBox5_->isChecked() ? 1 : 0;
    pref.KifuKiroku = !checkBox7_->isChecked() ? 0 : (checkBox8_->isChecked() ? 2 : 1);

    // An empty remembered name means Event_Open found no name, and then the host is told nothing.
    if (!p_myName.isEmpty()) {
        const bool colourChanged = pref.UserColor != p_myUserColor;
        bool timeChanged = false;
        if (pref.TimeLimit != p_TimeLimit) {
            if (host.playState() == core::PlayState::Playing)
                refuse(QStringLiteral("対戦中は制限時間を変更できません"), true);
            timeChanged = true;
        }
        if (colourChanged)
            host.sendRename(pref.UserName + QChar(2) + pref.UserColor);
        if (timeChanged)
            host.propertyChange(true);
    }
    // As with cancelling, current() is cleared before the close so that the next instance() starts
    // fresh.
    if (current() == this)
        current() = nullptr;
    done(QDialog::Accepted);
    close();
    return true;
}

} // namespace settings
