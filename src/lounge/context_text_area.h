#pragma once
// ContextTextArea: the read-only chat logs of the lounge and game pages. A
// line is appended as two coloured spans (the time stamp and the rest), its
// first "http://" address gets a colour of its own (it is no link), and the
// area offers its own contextual menu. Text only ever goes in as plain text
// with character formats, never as HTML.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <optional>

class QMenu;

// The localisable texts of the logs' contextual menu; without a translation
// each gives its default ("Cut", "Copy", "Paste", "Delete", "Select All").
// The empty language code stands for the user's current language.
namespace lounge::S_Menu {
QString Cut(const QString &language = QString());
QString Copy(const QString &language = QString());
QString Paste(const QString &language = QString());
QString Delete(const QString &language = QString());
QString SelAll(const QString &language = QString());
} // namespace lounge::S_Menu

namespace lounge {

class ContextTextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit ContextTextArea(QWidget *parent = nullptr);

    std::array<qint32, 3> MAINiro2{};
    qint32 p_keystart = 0;
    // The colour of a detected web address (black).
    std::array<qint32, 3> URL_iro{};
    bool URL_OFF = false;

    // Appends one line as two spans: positions count characters from 1;
    // span 1 covers start1 to start1 + len1 (position 0 contributes nothing),
    // span 2 runs from start2 to the end of the line. A CR goes before the
    // line when the area holds text. len2 is not used.
    void MP_iroSet(const QString &line, qint32 start1, qint32 len1, qint32 red1, qint32 green1, qint32 blue1,
                   qint32 start2, qint32 len2, qint32 red2, qint32 green2, qint32 blue2);

    // The lounge chat's way in: the line "[hh:mm:ss] name :  text" stamped
    // with the local time now, the stamp in grey and the rest in the
    // sender's colour (from its colour text), then the area scrolled to its
    // end. Control characters in the peer's name and text are dropped
    // first, and the text is cut as net::chatText cuts it.
    void appendChatLine(const QString &name, const QString &colourText, const QString &text);
    // The match chat's way in: a line of two spans in their colours (a
    // line break before it when the area holds text), then the area
    // scrolled to its end. The caller makes the line (match::chatLine).
    void appendStampedLine(const QString &stamp, const QColor &stampColour, const QString &rest,
                           const QColor &restColour);
    // Both chat lines' bound, run before each: once the area holds more
    // than kChatLogLimit bytes it is emptied, and the line stands alone.
    void makeRoomForLine();

    // Plain text at the end in the default colour (command lists, notices).
    void appendPlain(const QString &text);
    // The caret to the end and the last line into view.
    void scrollToEnd();
    // Groups the lines appended until the matching endBatch (batches nest)
    // into one change of the text: each line goes in at once, and
    // byteLength follows it, but the area lays the lines out, puts the
    // caret at the end and scrolls there once, when the batch ends. The
    // event loop never waits with lines left unlaid: an open batch settles
    // them first and goes on.
    void beginBatch();
    void endBatch();

    // The length of the text in UTF-8 bytes (what the log limit counts). The
    // area's own appends keep it as they go; any other change to the text
    // has it counted again on the next call.
    qsizetype byteLength() const;

    // The items of the contextual menu for the area's present state, as
    // texts; "-" is a separator.
    QStringList contextualMenuRows() const;
    // Appends the items to the menu; the result is that of the
    // ConstructContextualMenu event (false: nothing more attached).
    bool Event_ConstructContextualMenu(QMenu *base, int x, int y);
    // Carries out a chosen item by its text; true when it was one of the five.
    bool Event_ContextualMenuAction(const QString &item);

Q_SIGNALS:
    void ContextualMenuAction(const QString &item);
    void Change();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

    // Records the line's first web address in the three fields below.
    void MP_URLiro(const QString &line);
    // True when the one-character text ends a web address. Kept as the
    // design names it; MP_URLiro finds the address with findUrl.
    static bool MP_URLkinsimojicheck(const QString &character);

    std::array<qint32, 3> MAINiro{};
    bool URL_irocheck = false;
    // The text's UTF-8 length as the last count or own append left it;
    // valid while bytesKnown_.
    mutable qsizetype bytes_ = 0;
    mutable bool bytesKnown_ = true;
    // Set while an own append runs, so its change is counted by the append.
    int ownEdit_ = 0;
    // Adds the UTF-8 length of the characters now at [from, end of text).
    void countAppended(int from);
    qint32 URL_iroLen = 0;
    qint32 URL_iroStart = 0;

    // An open batch: its depth, the cursor whose edit block holds the lines
    // appended in it (opened by the first one), the character count the own
    // appends left (any other difference is a change from outside, which the
    // edit block would hide from the count), and whether the caret and the
    // scroll position are still to follow the new lines.
    int batchDepth_ = 0;
    std::optional<QTextCursor> held_;
    int heldChars_ = 0;
    bool settlePending_ = false;
    // Held over an own append: its change is counted by the append, not
    // taken for one from outside. Within a batch it opens the held edit
    // block and takes note of changes from outside since the last own append.
    class OwnAppend {
    public:
        explicit OwnAppend(ContextTextArea &area);
        ~OwnAppend();
        OwnAppend(const OwnAppend &) = delete;
        OwnAppend &operator=(const OwnAppend &) = delete;

    private:
        ContextTextArea &area_;
    };
    // Closes the held edit block (the area lays the lines out) and moves the
    // caret and the view to the end.
    void settle();
    void scrollNow();
};

} // namespace lounge
