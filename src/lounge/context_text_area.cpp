#include "lounge/context_text_area.h"

#include "core/errors.h"
#include "core/global.h"
#include "lounge/chat_text.h"
#include "net/lounge_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>

namespace lounge::S_Menu {

// The keys are the localisation context and source text; with no
// translation installed the default comes back.
QString Cut(const QString &) { return QCoreApplication::translate("S_Menu", "Cut"); }
QString Copy(const QString &) { return QCoreApplication::translate("S_Menu", "Copy"); }
QString Paste(const QString &) { return QCoreApplication::translate("S_Menu", "Paste"); }
QString Delete(const QString &) { return QCoreApplication::translate("S_Menu", "Delete"); }
QString SelAll(const QString &) { return QCoreApplication::translate("S_Menu", "Select All"); }

} // namespace lounge::S_Menu

namespace lounge {

namespace {

// Appends made through the cursor while it lives are one change of the text,
// laid out once when it ends.
class OneChange {
public:
    explicit OneChange(QTextCursor &c) : c_(c) { c_.beginEditBlock(); }
    ~OneChange() { c_.endEditBlock(); }
    OneChange(const OneChange &) = delete;
    OneChange &operator=(const OneChange &) = delete;

private:
    QTextCursor &c_;
};

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

QTextCharFormat colourFormat(int r, int g, int b)
{
    QTextCharFormat f;
    f.setForeground(QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
    return f;
}

} // namespace

ContextTextArea::ContextTextArea(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    // Clearing, replacing, pasting: whatever changes the text outside the
    // own appends leaves the count to be redone when it is next asked for.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (ownEdit_ == 0)
            bytesKnown_ = false;
    });
    // Whatever runs from the event loop (painting, input, a nested loop of a
    // handler's dialog) finds the lines of an open batch laid out.
    if (QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance(thread()))
        connect(events, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (held_ || settlePending_)
                settle();
        });
}

void ContextTextArea::beginBatch() { ++batchDepth_; }

void ContextTextArea::endBatch()
{
    if (batchDepth_ > 0 && --batchDepth_ == 0)
        settle();
}

ContextTextArea::OwnAppend::OwnAppend(ContextTextArea &area) : area_(area)
{
    ++area_.ownEdit_;
    if (area_.batchDepth_ == 0)
        return;
    if (!area_.held_) {
        area_.held_.emplace(area_.document());
        area_.held_->beginEditBlock();
    } else if (area_.document()->characterCount() != area_.heldChars_) {
        area_.bytesKnown_ = false;
    }
}

ContextTextArea::OwnAppend::~OwnAppend()
{
    if (area_.held_)
        area_.heldChars_ = area_.document()->characterCount();
    if (area_.batchDepth_ > 0)
        area_.settlePending_ = true;
    --area_.ownEdit_;
}

void ContextTextArea::settle()
{
    if (held_) {
        // A change from outside inside the block reports only with the
        // block's own change, which the count below would take for ours.
        if (document()->characterCount() != heldChars_)
            bytesKnown_ = false;
        ++ownEdit_;
        held_->endEditBlock();
        --ownEdit_;
        held_.reset();
    }
    if (settlePending_) {
        settlePending_ = false;
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
        scrollNow();
    }
}

// The characters the text holds now from `from` on, in the form
// toPlainText gives them (block and line separators as LF, no-break spaces
// as spaces), counted in UTF-8 bytes.
void ContextTextArea::countAppended(int from)
{
    if (!bytesKnown_)
        return;
    QTextCursor c(document());
    c.setPosition(from);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QString added = c.selectedText();
    for (QChar &ch : added) {
        switch (ch.unicode()) {
        case 0xfdd0: // frame start and end marks
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: ch = u'\n'; break;
        case QChar::Nbsp: ch = u' '; break;
        default: break;
        }
    }
    bytes_ += added.toUtf8().size();
}

void ContextTextArea::MP_iroSet(const QString &line, qint32 start1, qint32 len1, qint32 red1, qint32 green1,
                                qint32 blue1, qint32 start2, qint32, qint32 red2, qint32 green2, qint32 blue2)
{
    MP_URLiro(line);
    const qint32 n = static_cast<qint32>(line.size());

    // Positions count from 1; position 0 stands before the first character.
    const qint32 first1 = std::max(start1, 1);
    const qint32 last1 = start1 + len1;
    const QString span1 = last1 >= first1 ? line.mid(first1 - 1, last1 - first1 + 1) : QString();
    const QString span2 = line.mid(std::max(start2, 1) - 1);

    {
        const OwnAppend own(*this);
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        // The two spans and the address colour are one change of the text, so
        // the area lays the new line out once, not three times.
        const OneChange oneChange(c);
        const int appendedAt = c.position();
        const bool empty = document()->isEmpty();
        c.insertText(empty ? span1 : QStringLiteral("\r") + span1, colourFormat(red1, green1, blue1));
        c.insertText(span2, colourFormat(red2, green2, blue2));
        countAppended(appendedAt);

        if (URL_irocheck) {
            const int m = document()->characterCount() - 1;
            const int from = m - n + URL_iroStart;
            if (from >= 0 && from + URL_iroLen <= m) {
                QTextCursor url(document());
                url.setPosition(from);
                url.setPosition(from + URL_iroLen, QTextCursor::KeepAnchor);
                QTextCharFormat f;
                f.setForeground(QColor(URL_iro[0], URL_iro[1], URL_iro[2]));
                url.mergeCharFormat(f);
            }
        }
    }
    URL_irocheck = false;
    URL_iroStart = 0;
    URL_iroLen = 0;

    // Within a batch the caret follows when the batch ends.
    if (batchDepth_ == 0) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
    }
    Q_EMIT Change();
}

void ContextTextArea::makeRoomForLine()
{
    if (byteLength() > kChatLogLimit)
        clear();
}

void ContextTextArea::appendChatLine(const QString &name, const QString &colourText, const QString &text)
{
    makeRoomForLine();
    const QString time = core::myGlobal::MG_Time();
    const QString who = typedText(name);
    const QString line = chatLogLine(time, who, net::chatText(text));
    const QColor c = colourFromText(colourText);
    const qint32 stamp = static_cast<qint32>(time.size()) + 3;
    MP_iroSet(line, 0, stamp, 120, 120, 120, stamp + 1, static_cast<qint32>(who.size()), c.red(), c.green(), c.blue());
    scrollToEnd();
}

void ContextTextArea::appendStampedLine(const QString &stamp, const QColor &stampColour, const QString &rest,
                                        const QColor &restColour)
{
    makeRoomForLine();
    {
        const OwnAppend own(*this);
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        const OneChange oneChange(c);
        const int appendedAt = c.position();
        if (!document()->isEmpty())
            c.insertBlock();
        // insertText never reads markup: the peer's text stays text.
        c.insertText(stamp, colourFormat(stampColour.red(), stampColour.green(), stampColour.blue()));
        c.insertText(rest, colourFormat(restColour.red(), restColour.green(), restColour.blue()));
        countAppended(appendedAt);
    }
    scrollToEnd();
}

void ContextTextArea::appendPlain(const QString &text)
{
    {
        const OwnAppend own(*this);
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        const int from = c.position();
        c.insertText(text, QTextCharFormat());
        countAppended(from);
    }
    scrollToEnd();
}

void ContextTextArea::scrollToEnd()
{
    // The view follows an open batch's lines when they are laid out.
    if (batchDepth_ > 0) {
        settlePending_ = true;
        return;
    }
    scrollNow();
}

void ContextTextArea::scrollNow()
{
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    if (QScrollBar *bar = verticalScrollBar())
        bar->setValue(bar->maximum());
}

qsizetype ContextTextArea::byteLength() const
{
    if (held_ && document()->characterCount() != heldChars_)
        bytesKnown_ = false;
    if (!bytesKnown_) {
        bytes_ = toPlainText().toUtf8().size();
        bytesKnown_ = true;
    }
    return bytes_;
}

void ContextTextArea::MP_URLiro(const QString &line)
{
    if (const std::optional<UrlSpan> url = findUrl(line)) {
        URL_irocheck = true;
        URL_iroStart = url->start;
        URL_iroLen = url->length;
    }
}

bool ContextTextArea::MP_URLkinsimojicheck(const QString &character) { return endsUrl(character); }

// ---------------------------------------------------------------- contextual menu

QStringList ContextTextArea::contextualMenuRows() const
{
    QStringList rows;
    bool editing = false;
    const bool selection = textCursor().hasSelection();
    if (selection) {
        if (!isReadOnly())
            rows << lounge::S_Menu::Cut();
        rows << lounge::S_Menu::Copy();
        editing = true;
    }
    if (!isReadOnly()) {
        if (clipboardHasText()) {
            rows << lounge::S_Menu::Paste();
            editing = true;
        }
        if (selection) {
            rows << lounge::S_Menu::Delete();
            editing = true;
        }
    }
    if (!document()->isEmpty()) {
        if (editing)
            rows << QStringLiteral("-");
        rows << lounge::S_Menu::SelAll();
    }
    return rows;
}

bool ContextTextArea::Event_ConstructContextualMenu(QMenu *base, int, int)
{
    if (!base)
        return false;
    for (const QString &row : contextualMenuRows()) {
        if (row == QLatin1String("-")) {
            base->addSeparator();
            continue;
        }
        QAction *a = base->addAction(row);
        connect(a, &QAction::triggered, this,
                [this, row] { core::errors::guard([&] { Event_ContextualMenuAction(row); }); });
    }
    // No handler is attached to the instances' own event.
    return false;
}

bool ContextTextArea::Event_ContextualMenuAction(const QString &item)
{
    QClipboard *clip = QGuiApplication::clipboard();
    QTextCursor c = textCursor();
    if (item == lounge::S_Menu::Copy()) {
        clip->setText(c.hasSelection() ? c.selection().toPlainText() : toPlainText());
        return true;
    }
    if (item == lounge::S_Menu::Cut()) {
        // Never offered in a read-only log; a read-only log keeps its text.
        clip->setText(c.selection().toPlainText());
        if (!isReadOnly()) {
            c.removeSelectedText();
            setTextCursor(c);
        }
        return true;
    }
    if (item == lounge::S_Menu::Paste()) {
        if (!isReadOnly()) {
            c.insertText(clip->text());
            setTextCursor(c);
        }
        return true;
    }
    if (item == lounge::S_Menu::Delete()) {
        if (!isReadOnly()) {
            c.removeSelectedText();
            setTextCursor(c);
        }
        return true;
    }
    if (item == lounge::S_Menu::SelAll()) {
        selectAll();
        return true;
    }
    Q_EMIT ContextualMenuAction(item);
    return false;
}

void ContextTextArea::contextMenuEvent(QContextMenuEvent *e)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    core::errors::guard([&] { Event_ConstructContextualMenu(menu, e->pos().x(), e->pos().y()); });
    menu->popup(e->globalPos());
    e->accept();
}

} // namespace lounge
