// The form: every visible control of the six pages but the board area, made
// once in the form's creation order (which is also their stacking order),
// each with its place, edge locks, tab number, caption, font, help tag and
// initial state, and bound to the window's handlers.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"

namespace mainwindow {

namespace {

// Help tags keep the line breaks the layout gave them.
QString help(std::initializer_list<const char16_t *> lines)
{
    // Joins the given lines with a newline between each, so help({u"a", u"b"}) gives "a\nb". An
    // empty list gives an empty string, and a single line comes back unchanged.
    QStringList l;
    for (const char16_t *s : lines)
        l << QString::fromUtf16(s);
    return l.join(QLatin1Char('\n'));
}

} // namespace

// ---------------------------------------------------------------- builders

controls::StaticText *MainWindow::makeLabel(const QString &name, int page, const QRect &rect, int tab,
                                            const QString &text)
{
    // Labels are always registered with no edge locks and black system-font text. Callers that
    // want another font, colour or lock set it afterwards, as StaticText1 does with its colour and
    // StaticText4 does with its lock.
    auto *l = makeWidget<controls::StaticText>(name, page, rect, mainwindow::LockNone, tab);
    l->setFont(controls::systemFont());
    l->setTextColor(Qt::black);
    l->setText(text);
    return l;
}

// Every push button starts in the 12-point Osaka font with autoDefault off, so it does not become
// the default button just by taking focus. Pages that want a default button call setDefault
// themselves, as PushButton5 and PushButton6 do.
QPushButton *MainWindow::makeButton(const QString &name, int page, const QRect &rect, int locks, int tab,
                                    const QString &caption, void (MainWindow::*handler)())
{
    auto *b = makeWidget<QPushButton>(name, page, rect, locks, tab);
    b->setFont(controls::osakaFont(12));
    b->setText(caption);
    b->setAutoDefault(false);
    // The handler is called through the member pointer inside core::errors::guard, so every button
    // click passes through the same error guard. The pointer is captured by value, so one lambda
    // form serves every button.
    connect(b, &QPushButton::clicked, this, [this, handler] { core::errors::guard([&] { (this->*handler)(); }); });
    return b;
}

// Builds the button by hand rather than through makeWidget, because its constructor takes the
// toggle flag ahead of the parent. It then sets the geometry and registers it itself. Bevels are
// always registered with LockNone, so a lock has to be patched in afterwards.
controls::BevelButton *MainWindow::makeBevel(const QString &name, int page, const QRect &rect, int tab, bool toggle,
                                             const QString &caption, void (MainWindow::*handler)())
{
    auto *b = new controls::BevelButton(toggle, parentFor(page));
    b->setGeometry(rect);
    registerMember(b, name, page, rect, mainwindow::LockNone, tab);
    b->setFont(controls::osakaFont(12));
    b->setText(caption);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, handler] { core::errors::guard([&] { (this->*handler)(); }); });
    return b;
}

// Fields start with a frame, left alignment, strong focus and a 32767-character cap. The password
// fields lower that cap to 12 after creation, and every caller sets its own font.
mainwindow::InputField *MainWindow::makeField(const QString &name, int page, const QRect &rect, int locks, int tab)
{
    auto *f = makeWidget<mainwindow::InputField>(name, page, rect, locks, tab);
    f->setFrame(true);
    f->setAlignment(Qt::AlignLeft);
    f->setMaxLength(32767);
    f->setFocusPolicy(Qt::StrongFocus);
    return f;
}

// ---------------------------------------------------------------- first controls

void MainWindow::createLoungeChat()
{
    // The lounge connection comes first of all the window's members.
    m_TOWPSocket1 = new mainwindow::LoungeConnection(this);
    // The connection is registered as non-visual, with an empty rectangle and tab -1, because it
    // has no place on screen.
    registerMember(m_TOWPSocket1, QStringLiteral("TOWPSocket1"), mainwindow::NonVisual, QRect(), mainwindow::LockNone,
                   -1);
    // Bound only after registration, so the connection already has its directory entry when its
    // signals are hooked up.
    bindLoungeConnection();

    // The page panel holds six pages, numbered 0 to 5 in the page arguments below. It spans the
    // whole 500×530 client area and is locked to the top and bottom edges, so it grows with the
    // window's height.
    m_PagePanel1 = new controls::PagePanel(6, central_);
    m_PagePanel1->setGeometry(0, 0, 500, 530);
    registerMember(m_PagePanel1, QStringLiteral("PagePanel1"), mainwindow::OnWindow, QRect(0, 0, 500, 530),
                   mainwindow::LockTop | mainwindow::LockBottom, 1);
    // The first page is selected before currentChanged is connected, so this initial selection
    // does not run PagePanel1_Change.
    m_PagePanel1->setValue(0);
    connect(m_PagePanel1, &QStackedWidget::currentChanged, this,
            [this] { core::errors::guard([this] { PagePanel1_Change(); }); });
    m_PagePanel1->onMouseEnter = [this] { PagePanel1_MouseEnter(); };

    // Lounge chat input, page 1, tab 0. Locking it only to the bottom keeps it pinned to the
    // window's lower edge when the panel grows.
    m_EditField2 = makeField(QStringLiteral("EditField2"), 1, QRect(9, 490, 408, 22), mainwindow::LockBottom, 0);
    m_EditField2->setFont(controls::osakaFont(12));
    m_EditField2->setToolTip(help({u"発言したい文字を入力してenterキーを押すか", u"発言ボタンを押してください"}));

    // The lounge chat log is read-only plain text with the vertical scroll bar always shown.
    // Locked top and bottom, it is the control that stretches when the window height changes.
    m_EditField1 = makeWidget<mainwindow::ChatLog>(QStringLiteral("EditField1"), 1, QRect(9, 403, 408, 83),
                                                   mainwindow::LockTop | mainwindow::LockBottom, 1);
    m_EditField1->setFont(controls::osakaFont(12));
    m_EditField1->setReadOnly(true);
    m_EditField1->setAcceptRichText(false);
    m_EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The send button sits beside the input row, at 424..491 across and 461..486 down.
    m_PushButton1 = makeButton(QStringLiteral("PushButton1"), 1, QRect(424, 461, 67, 25),
                               mainwindow::LockTop | mainwindow::LockBottom, 2, QStringLiteral("発言"),
                               &MainWindow::PushButton1_Action);
    // The lounge send button starts disabled. The game-page send button, PushButton4, does not.
    m_PushButton1->setEnabled(false);
    m_PushButton1->setToolTip(help({u"発言欄に文字を入力してこのボタンを押すと", u"発言することができます"}));
}

// ---------------------------------------------------------------- the pages

void MainWindow::createPageControls()
{
    // Lounge page: title band, member list, heading band, switch button.
    m_Canvas2 = makeWidget<controls::Canvas>(QStringLiteral("Canvas2"), 1, QRect(0, 0, 500, 40), mainwindow::LockNone,
                                             107);
    // Painting is delegated, so Canvas2 draws whatever Canvas2_Paint draws, at 500×40 across the
    // top of the lounge page.
    m_Canvas2->onPaint = [this](QPainter &g) { Canvas2_Paint(g); };

    // The member list sits on the right of the lounge page, at 351..491 across and 163..393 down.
    m_MemberListBox1 = makeWidget<controls::ListBox>(QStringLiteral("MemberListBox1"), 1, QRect(351, 163, 140, 230),
                                                     mainwindow::LockNone, 108);
    m_MemberListBox1->setFont(controls::osakaListFont(12));
    m_MemberListBox1->setHeadings({QStringLiteral("ラウンジメンバー"), QStringLiteral("Game"), QString(), QString()});
    // The first column takes the remaining width and the other three get zero width, so only the
    // member name column is seen.
    m_MemberListBox1->setColumnWidths(QStringLiteral("*,0,0,0"));
    m_MemberListBox1->setToolTip(help({u"ここには、ラウンジに入室中のメンバーが", u"表示されます。"}));
    // The list passes the painter, cell rectangle, row and column through and returns the
    // handler's result.
    m_MemberListBox1->onCellBackgroundPaint = [this](QPainter &g, const QRect &c, int r, int col) {
        return MemberListBox1_CellBackgroundPaint(g, c, r, col);
    };
    m_MemberListBox1->onCellTextPaint = [this](QPainter &g, const QRect &c, int r, int col, int x, int y) {
        return MemberListBox1_CellTextPaint(g, c, r, col, x, y);
    };
    // A header press is forwarded with the column index, and the handler's result is returned to
    // the list.
    m_MemberListBox1->onHeaderPressed = [this](int col) { return MemberListBox1_HeaderPressed(col); };

    m_Canvas3 = makeWidget<controls::Canvas>(QStringLiteral("Canvas3"), 1, QRect(0, 42, 280, 22), mainwindow::LockNone,
                                             109);
    m_Canvas3->onPaint = [this](QPainter &g) { Canvas3_Paint(g); };

    // PushButton2 on the lounge page and PushButton3 on the game page share the rectangle (424,
    // 429, 67, 20), so the switch button appears in the same spot on both pages.
    m_PushButton2 = makeButton(QStringLiteral("PushButton2"), 1, QRect(424, 429, 67, 20), mainwindow::LockNone, 110,
                               QStringLiteral("切替"), &MainWindow::PushButton2_Action);
    m_PushButton2->setEnabled(false);
    m_PushButton2->setToolTip(QStringLiteral("対戦中に押すと対戦画面に切り替わります"));

    // Game page: switch button, chat input, chat log, send button.
    m_PushButton3 = makeButton(QStringLiteral("PushButton3"), 0, QRect(424, 429, 67, 20), mainwindow::LockNone, 111,
                               QStringLiteral("切替"), &MainWindow::PushButton3_Action);
    m_PushButton3->setToolTip(QStringLiteral("ラウンジに切り替えます"));

    // The game chat input is 382 wide, not 408 like the lounge one. It ends at x 391, which leaves
    // room for BevelButton6 at 395..417 on the same row.
    m_EditField3 = makeField(QStringLiteral("EditField3"), 0, QRect(9, 490, 382, 22), mainwindow::LockBottom, 112);
    m_EditField3->setFont(controls::osakaFont(12));

    // The game chat log spans 429..487 down, below the time bar at 405..423 and above the input
    // row at 490.
    m_EditField4 = makeWidget<mainwindow::ChatLog>(QStringLiteral("EditField4"), 0, QRect(9, 429, 408, 58),
                                                   mainwindow::LockTop | mainwindow::LockBottom, 113);
    m_EditField4->setFont(controls::osakaFont(12));
    m_EditField4->setReadOnly(true);
    m_EditField4->setAcceptRichText(false);
    m_EditField4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_EditField4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_PushButton4 = makeButton(QStringLiteral("PushButton4"), 0, QRect(424, 461, 67, 25),
                               mainwindow::LockTop | mainwindow::LockBottom, 114, QStringLiteral("発言"),
                               &MainWindow::PushButton4_Action);

    // Lounge page: room list, create-room toggle, board choice.
    m_ReversiListBox1 = makeWidget<controls::ListBox>(QStringLiteral("ReversiListBox1"), 1, QRect(9, 163, 335, 230),
                                                      mainwindow::LockNone, 115);
    m_ReversiListBox1->setFont(controls::osakaListFont(12));
    // There are eight headings. The ones numbered 3, 4, 5 and 7 get zero width in the next line,
    // so those columns are never seen.
    m_ReversiListBox1->setHeadings({QStringLiteral("名前"), QStringLiteral("盤面"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("対戦相手"),
                                    QStringLiteral("7"), QStringLiteral("制限時間")});
    // With fixed widths of 70, 75 and 60, the name column gets about 335 − 205 = 130 pixels, less
    // any frame or scroll bar.
    m_ReversiListBox1->setColumnWidths(QStringLiteral("*,70,0,0,0,75,0,60"));
    m_ReversiListBox1->setToolTip(help({u"ここには対戦待ちや対戦中もしくは観戦中の", u"メンバーが表示されます。",
                                        u"対戦待ち ----- 緑色", u"対戦中 ----- 赤色", u"観戦中 ----- 青色"}));
    m_ReversiListBox1->onCellBackgroundPaint = [this](QPainter &g, const QRect &c, int r, int col) {
        return ReversiListBox1_CellBackgroundPaint(g, c, r, col);
    };
    m_ReversiListBox1->onCellTextPaint = [this](QPainter &g, const QRect &c, int r, int col, int x, int y) {
        return ReversiListBox1_CellTextPaint(g, c, r, col, x, y);
    };
    // Double-click, header press and selection change are each forwarded to the handlers of the
    // same name.
    m_ReversiListBox1->onDoubleClick = [this] { ReversiListBox1_DoubleClick(); };
    m_ReversiListBox1->onHeaderPressed = [this](int col) { return ReversiListBox1_HeaderPressed(col); };
    m_ReversiListBox1->onChange = [this] { ReversiListBox1_Change(); };

    // BevelButton1 is created as a toggle (true) and starts disabled.
    m_BevelButton1 = makeBevel(QStringLiteral("BevelButton1"), 1, QRect(9, 71, 120, 23), 116, true,
                               QStringLiteral("部屋を作る"), &MainWindow::BevelButton1_Action);
    m_BevelButton1->setEnabled(false);
    m_BevelButton1->setToolTip(
        QStringLiteral("部屋を作って対戦待ちするには下のリストで何も選ばずにこのボタンを押します"));

    // The board choice sits right of the create-room toggle on the same row, and starts disabled.
    m_PopupMenu1 = makeWidget<controls::PopupMenu>(QStringLiteral("PopupMenu1"), 1, QRect(136, 72, 144, 20),
                                                   mainwindow::LockNone, 117);
    m_PopupMenu1->setFont(controls::osakaFont(12));
    m_PopupMenu1->setEnabled(false);
    m_PopupMenu1->setToolTip(help({u"お好きな盤面を選択してから対戦ボタンを押して", u"待ち受けすることができます",
                                   u"盤面名の後に * がついているのはランキング対応盤です"}));
    // A change of index is routed through core::errors::guard, as button clicks are.
    connect(m_PopupMenu1, &QComboBox::currentIndexChanged, this,
            [this] { core::errors::guard([this] { PopupMenu1_Change(); }); });

    m_BevelButton2 = makeBevel(QStringLiteral("BevelButton2"), 1, QRect(287, 71, 107, 23), 118, false,
                               QStringLiteral("ランキング成績"), &MainWindow::BevelButton2_Action);
    m_BevelButton2->setEnabled(false);
    m_BevelButton2->setToolTip(QStringLiteral("ランキングを表示します"));

    // Match-record page.
    m_SeisekiListBox1 = makeWidget<controls::ListBox>(QStringLiteral("SeisekiListBox1"), 2, QRect(20, 52, 460, 452),
                                                      mainwindow::LockTop | mainwindow::LockBottom, 119);
    m_SeisekiListBox1->setFont(controls::osakaListFont(12));
    m_SeisekiListBox1->setHeadings({QStringLiteral("対戦相手"), QStringLiteral("対戦数"), QStringLiteral("勝ち"),
                                    QStringLiteral("負け"), QStringLiteral("引分"), QStringLiteral("勝率")});
    m_SeisekiListBox1->setColumnWidths(QStringLiteral("*,60,60,60,50,50"));
    m_SeisekiListBox1->setGridLines(true);
    m_SeisekiListBox1->onCellBackgroundPaint = [this](QPainter &g, const QRect &c, int r, int col) {
        return SeisekiListBox1_CellBackgroundPaint(g, c, r, col);
    };

    // The label starts in black system font from makeLabel, then gets the 20-point font and blue
    // text here.
    m_StaticText1 = makeLabel(QStringLiteral("StaticText1"), 2, QRect(20, 12, 205, 30), 120,
                              QStringLiteral("☆対戦成績☆"));
    m_StaticText1->setFont(controls::osakaFont(20));
    m_StaticText1->setTextColor(QColor(0x00, 0x00, 0xFF));

    // Each full-page screen, the record page and the ranking page, gets its own "back to lounge"
    // button at the same top-right rectangle.
    m_PushButton5 = makeButton(QStringLiteral("PushButton5"), 2, QRect(365, 16, 115, 20), mainwindow::LockNone, 121,
                               QStringLiteral("ラウンジに戻る"), &MainWindow::PushButton5_Action);
    // This is the default button of the record page. PushButton6 plays the same part on the
    // ranking page.
    m_PushButton5->setDefault(true);

    // BevelButton3 belongs to the lounge page even though it is created among the record-page
    // controls. It is enabled from the start, unlike BevelButton4 below.
    m_BevelButton3 = makeBevel(QStringLiteral("BevelButton3"), 1, QRect(401, 71, 90, 23), 122, false,
                               QStringLiteral("対戦成績"), &MainWindow::BevelButton3_Action);
    m_BevelButton3->setToolTip(QStringLiteral("過去の対戦成績を表示します"));

    m_BevelButton4 = makeBevel(QStringLiteral("BevelButton4"), 1, QRect(136, 100, 74, 23), 123, false,
                               QStringLiteral("観戦する"), &MainWindow::BevelButton4_Action);
    m_BevelButton4->setEnabled(false);
    m_BevelButton4->setToolTip(
        help({u"下のリストから対戦中の相手を選んでボタンを", u"押すと対戦を観戦することができます"}));

    // Ranking page.
    m_LankingListBox1 = makeWidget<controls::ListBox>(QStringLiteral("LankingListBox1"), 3, QRect(20, 52, 460, 452),
                                                      mainwindow::LockTop | mainwindow::LockBottom, 124);
    m_LankingListBox1->setFont(controls::osakaListFont(12));
    m_LankingListBox1->setHeadings({QStringLiteral("順位"), QStringLiteral("クラス"), QStringLiteral("レート"),
                                    QStringLiteral("名前"), QStringLiteral("対戦数"), QStringLiteral("勝ち"),
                                    QStringLiteral("負け"), QStringLiteral("引分"), QStringLiteral("勝率")});
    m_LankingListBox1->setColumnWidths(QStringLiteral("35,40,40,*,45,40,40,35,40,"));
    m_LankingListBox1->setGridLines(true);
    m_LankingListBox1->onCellBackgroundPaint = [this](QPainter &g, const QRect &c, int r, int col) {
        return LankingListBox1_CellBackgroundPaint(g, c, r, col);
    };

    // The ranking title mirrors the record title in size and place, but is drawn in red.
    m_StaticText2 = makeLabel(QStringLiteral("StaticText2"), 3, QRect(20, 12, 146, 30), 125,
                              QStringLiteral("☆ランキング☆"));
    m_StaticText2->setFont(controls::osakaFont(20));
    m_StaticText2->setTextColor(QColor(0xFF, 0x00, 0x00));

    m_PushButton6 = makeButton(QStringLiteral("PushButton6"), 3, QRect(365, 16, 115, 20), mainwindow::LockNone, 126,
                               QStringLiteral("ラウンジに戻る"), &MainWindow::PushButton6_Action);
    m_PushButton6->setDefault(true);

    // The reload button sits left of the back button on the same row, at 270..353 across.
    m_PushButton7 = makeButton(QStringLiteral("PushButton7"), 3, QRect(270, 16, 83, 20), mainwindow::LockNone, 127,
                               QStringLiteral("再読込"), &MainWindow::PushButton7_Action);

    // Lounge page: server choice, log-in toggle, news line.
    m_PopupMenu3 = makeWidget<controls::PopupMenu>(QStringLiteral("PopupMenu3"), 1, QRect(287, 42, 107, 20),
                                                   mainwindow::LockNone, 128);
    m_PopupMenu3->setFont(controls::osakaFont(12));
    // Three rows are added, and the first is selected on the next line.
    for (const char16_t *label : {u"白鯖", u"黒鯖", u"青鯖"})
        m_PopupMenu3->addRow(QString::fromUtf16(label));
    m_PopupMenu3->setListIndex(0);
    m_PopupMenu3->setToolTip(QStringLiteral("サーバー選択"));

    // BevelButton5 is the login/logout toggle, created as a toggle (true). It is not disabled
    // here.
    m_BevelButton5 = makeBevel(QStringLiteral("BevelButton5"), 1, QRect(401, 42, 90, 23), 129, true,
                               QStringLiteral("ログイン"), &MainWindow::BevelButton5_Action);
    m_BevelButton5->setToolTip(QStringLiteral("ログイン/ログアウト"));

    // The news line is locked to the left and right edges, so its width follows the window while
    // its height stays 25.
    m_LoungeInfoCanvas1 = makeWidget<mainwindow::NewsLine>(QStringLiteral("LoungeInfoCanvas1"), 1,
                                                           QRect(9, 130, 482, 25),
                                                           mainwindow::LockLeft | mainwindow::LockRight, 130);
    // A mouse press is forwarded with its coordinates, and the handler's result is returned to the
    // control.
    m_LoungeInfoCanvas1->onMouseDown = [this](int x, int y) { return LoungeInfoCanvas1_MouseDown(x, y); };

    // Game page: opponent check, remaining time, time bar.
    m_BevelButton6 = makeBevel(QStringLiteral("BevelButton6"), 0, QRect(395, 490, 22, 22), 131, false, QString(),
                               &MainWindow::BevelButton6_Action);
    // directory_.last() is taken as the entry that makeBevel's registerMember call just made for
    // this button. Nothing may be registered between the two calls, or the lock would land on the
    // wrong member.
    directory_.last().locks = mainwindow::LockBottom;
    m_BevelButton6->setIcon(infoIcon());
    m_BevelButton6->setIconSize(QSize(16, 16));
    m_BevelButton6->setToolTip(QStringLiteral("相手確認ボタン"));

    // The remaining-time label starts empty and is centred in red beside the time bar.
    m_StaticText3 = makeLabel(QStringLiteral("StaticText3"), 0, QRect(417, 407, 83, 18), 132, QString());
    m_StaticText3->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_StaticText3->setTextColor(QColor(0xFF, 0x00, 0x00));

    // The time bar is registered with tab -1 and set to take no focus, so it is left out of
    // keyboard navigation.
    m_ProgressBar1 = makeWidget<QProgressBar>(QStringLiteral("ProgressBar1"), 0, QRect(9, 405, 408, 18),
                                              mainwindow::LockNone, -1);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage. The bar
    // starts hidden.
    m_ProgressBar1->setRange(0, 0);
    m_ProgressBar1->setValue(0);
    m_ProgressBar1->setTextVisible(false);
    m_ProgressBar1->setFocusPolicy(Qt::NoFocus);
    m_ProgressBar1->setVisible(false);

    // PushButton8 sits on the record page, left of the reload-free back button, at 211..353
    // across.
    m_PushButton8 = makeButton(QStringLiteral("PushButton8"), 2, QRect(211, 16, 142, 20), mainwindow::LockNone, 134,
                               QStringLiteral("棋譜フォルダを開く"), &MainWindow::PushButton8_Action);

    // Tab 131 is also used by BevelButton6, but that button is on page 0 and this one is on page
    // 1.
    m_BevelButton7 = makeBevel(QStringLiteral("BevelButton7"), 1, QRect(9, 100, 120, 23), 131, false,
                               QStringLiteral("誰でも対戦"), &MainWindow::BevelButton7_Action);
    m_BevelButton7->setEnabled(false);
    m_BevelButton7->setToolTip(
        help({u"誰かが部屋を作っていれば", u"このボタンを押してすぐに対戦できます", u"対戦相手はランダムになります"}));

    // The warning label starts hidden and is locked to the bottom through the same
    // directory_.last() patch used for BevelButton6.
    m_StaticText4 = makeLabel(QStringLiteral("StaticText4"), 0, QRect(424, 493, 67, 20), 136,
                              QStringLiteral("! ! ! !"));
    directory_.last().locks = mainwindow::LockBottom;
    m_StaticText4->setFont(controls::systemFont(10));
    m_StaticText4->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_StaticText4->setTextColor(QColor(0xFF, 0x00, 0x00));
    m_StaticText4->setVisible(false);

    // BevelButton8 uses tab 132, which StaticText3 uses on page 0. It sits just above PushButton2
    // on the lounge page.
    m_BevelButton8 = makeBevel(QStringLiteral("BevelButton8"), 1, QRect(424, 403, 67, 20), 132, false,
                               QStringLiteral("ログ消去"), &MainWindow::BevelButton8_Action);

    // User-registration page, the part down to the password confirmation.
    m_allEditfield1 = makeField(QStringLiteral("allEditfield1"), 4, QRect(19, 87, 461, 22), mainwindow::LockNone, 0);
    m_allEditfield1->setFont(controls::systemFont());
    m_StaticText5 = makeLabel(QStringLiteral("StaticText5"), 4, QRect(19, 60, 461, 20), 1,
                              QStringLiteral("【必須】ニックネームを入力してください（12文字以内）"));
    m_StaticText6 = makeLabel(QStringLiteral("StaticText6"), 4, QRect(19, 14, 399, 20), 2,
                              QStringLiteral("■ユーザー登録"));
    m_Separator2 = makeWidget<controls::Separator>(QStringLiteral("Separator2"), 4, QRect(19, 36, 461, 12),
                                                   mainwindow::LockNone, 3);
    m_allEditfield2 = makeField(QStringLiteral("allEditfield2"), 4, QRect(19, 267, 461, 22), mainwindow::LockNone, 4);
    m_allEditfield2->setFont(controls::systemFont());
    m_StaticText7 = makeLabel(QStringLiteral("StaticText7"), 4, QRect(19, 240, 461, 20), 5,
                              QStringLiteral("【任意】メールアドレスを入力してください"));
    m_Separator3 = makeWidget<controls::Separator>(QStringLiteral("Separator3"), 4, QRect(19, 122, 461, 12),
                                                   mainwindow::LockNone, 6);
    m_StaticText8 = makeLabel(QStringLiteral("StaticText8"), 4, QRect(19, 303, 461, 20), 7,
                              QStringLiteral("【任意】パスワードを入力してください（英数半角12文字以内）"));
    m_allEditfield3 = makeField(QStringLiteral("allEditfield3"), 4, QRect(19, 330, 461, 22), mainwindow::LockNone, 8);
    m_allEditfield3->setFont(controls::systemFont());
    // Password echo, and a 12-character cap replacing makeField's 32767, matching the limit stated
    // in StaticText8.
    m_allEditfield3->setEchoMode(QLineEdit::Password);
    m_allEditfield3->setMaxLength(12);
    // The confirmation field's label, StaticText9 at y 361, is only created in
    // createLatePageControls.
    m_allEditfield4 = makeField(QStringLiteral("allEditfield4"), 4, QRect(19, 388, 461, 22), mainwindow::LockNone, 9);
    m_allEditfield4->setFont(controls::systemFont());
    m_allEditfield4->setEchoMode(QLineEdit::Password);
    m_allEditfield4->setMaxLength(12);
}

// This continues page 4 with tab 10, following allEditfield4's tab 9, so stacking and tab order
// carry on from createPageControls.
void MainWindow::createLatePageControls()
{
    // The rest of the registration page.
    m_StaticText9 = makeLabel(QStringLiteral("StaticText9"), 4, QRect(19, 361, 461, 20), 10,
                              QStringLiteral("【任意】もう一度パスワードを入力してください（確認用）"));
    // The long explanation wraps within an 82-pixel-high box anchored top-left, between Separator3
    // and the e-mail label.
    m_StaticText10 = makeLabel(
        QStringLiteral("StaticText10"), 4, QRect(19, 146, 461, 82), 11,
        QStringLiteral("ここから下は任意登録です。\n"
                       "メールとパスワードを入力することでサーバー側でID管理を行い、違うPCからでも同じIDでゲームが"
                       "できたり、ユーザー側でデータを失った場合もID復帰が可能になるメリットがあります。"));
    m_StaticText10->setWordWrap(true);
    m_StaticText10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The register button is centred on the page (175 + 150/2 = 250). Its Osaka font from
    // makeButton is replaced by the system font.
    m_PushButton10 = makeButton(QStringLiteral("PushButton10"), 4, QRect(175, 458, 150, 20), mainwindow::LockNone, 12,
                                QStringLiteral("登録する"), &MainWindow::PushButton10_Action);
    m_PushButton10->setFont(controls::systemFont());
    m_Separator4 = makeWidget<controls::Separator>(QStringLiteral("Separator4"), 4, QRect(19, 422, 461, 12),
                                                   mainwindow::LockNone, 13);
    // The busy wheel sits at the page's top-right corner, beside the heading, and starts hidden.
    m_ProgressWheel1 = makeWidget<controls::ProgressWheel>(QStringLiteral("ProgressWheel1"), 4, QRect(464, 14, 16, 16),
                                                           mainwindow::LockNone, 14);
    m_ProgressWheel1->setVisible(false);

    // The ID-recovery page.
    m_allEditfield5 = makeField(QStringLiteral("allEditfield5"), 5, QRect(19, 232, 461, 22), mainwindow::LockNone, 1);
    m_allEditfield5->setFont(controls::systemFont());
    m_allEditfield5->setEchoMode(QLineEdit::Password);
    m_allEditfield5->setMaxLength(12);
    m_StaticText11 = makeLabel(QStringLiteral("StaticText11"), 5, QRect(19, 205, 461, 20), 4,
                               QStringLiteral("パスワードを入力してください（英数半角12文字以内）"));
    m_StaticText12 = makeLabel(QStringLiteral("StaticText12"), 5, QRect(19, 142, 461, 20), 5,
                               QStringLiteral("メールアドレスを入力してください"));
    m_allEditfield6 = makeField(QStringLiteral("allEditfield6"), 5, QRect(19, 169, 461, 22), mainwindow::LockNone, 0);
    m_allEditfield6->setFont(controls::systemFont());
    m_StaticText13 = makeLabel(QStringLiteral("StaticText13"), 5, QRect(19, 14, 399, 20), 6, QStringLiteral("■ID復帰"));
    m_ProgressWheel2 = makeWidget<controls::ProgressWheel>(QStringLiteral("ProgressWheel2"), 5, QRect(464, 14, 16, 16),
                                                           mainwindow::LockNone, 7);
    m_ProgressWheel2->setVisible(false);
    // The recovery explanation wraps within its 82-pixel box under the heading, in the same way as
    // StaticText10.
    m_StaticText14 = makeLabel(
        QStringLiteral("StaticText14"), 5, QRect(19, 42, 461, 82), 8,
        QStringLiteral(
            "もしレートが消えてしまってレート表示がnewになってしまった場合、サーバーにユーザー登録していれば、"
            "登録したメールアドレスとパスワードを入力することでID復帰が可能になります"));
    m_StaticText14->setWordWrap(true);
    m_StaticText14->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The recovery button uses tab 3. Tab 2 is given to no control on this page.
    m_PushButton11 = makeButton(QStringLiteral("PushButton11"), 5, QRect(175, 285, 150, 20), mainwindow::LockNone, 3,
                                QStringLiteral("ID復帰する"), &MainWindow::PushButton11_Action);
    m_PushButton11->setFont(controls::systemFont());
}

} // namespace mainwindow
