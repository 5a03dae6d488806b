/*
 * Counts games per opponent ID into a table of string rows, shows that table in a tree widget and
 * turns it into and out of the comma-separated results file. recordGame finds or adds the
 * opponent's row and raises its counters; MP_SeisekiWrite wraps it in the error box, then
 * refreshes the shown row and writes the file through the callbacks it is given. listRows and
 * winRate make the displayed cells, which MP_SeisekiPrint uses to rebuild the list and
 * MP_SeisekiPrintRow uses to change one item. resultsFileBytes and parseResultsFile are each
 * other's inverse for the six stored columns.
 */
#include "records/results.h"

#include "core/errors.h"
#include "records/text_util.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>

namespace records {

namespace {

const QString kRecordErrorBox = QStringLiteral("Error <成績保存>");

// Works on the counter's number as read by readNumber, so "4" becomes "5".
QString plusOne(const QString &counter) { return QString::number(readNumber(counter) + 1); }

// Any code other than Won, Lost or Drawn gives -1: the game then raises Games only.
int counterColumn(int code)
{
    switch (code) {
    case Won: return SeisekiColumn::Wins;
    case Lost: return SeisekiColumn::Losses;
    case Drawn: return SeisekiColumn::Draws;
    default: return -1;
    }
}

// A name from the network must not add fields or lines to the file; the
// full-width comma keeps it readable.
QString storableName(QString name)
{
    // The full-width comma replaces the plain one before line breaks are flattened.
    name.replace(u',', QChar(0xFF0C));
    return flattenLines(std::move(name));
}

} // namespace

// Cuts or pads to Count cells, padding with empty strings, so that every later index into a row is
// in range; {appId, name, "1"} gains empty cells up to Count.
QStringList seisekiRow(const QStringList &cells)
{
    QStringList row = cells.mid(0, SeisekiColumn::Count);
    row.resize(SeisekiColumn::Count);
    return row;
}

// A comma or line break would split the ID over fields or lines of the file.
bool isStorableAppID(const QString &appId)
{
    return !appId.contains(u',') && !appId.contains(u'\r') && !appId.contains(u'\n');
}

// Only the first row with the ID is changed; a refused ID leaves the table and *at untouched.
RecordOutcome recordGame(SeisekiTable &table, const QString &appId, const QString &name, int code, qsizetype *at)
{
    if (!isStorableAppID(appId))
        return RecordOutcome::Refused;
    const int counter = counterColumn(code);
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].value(SeisekiColumn::AppID) != appId)
            continue;
        if (at)
            *at = i;
        QStringList &row = table[i];
        // Rows read from the file or added elsewhere may be short; the row is padded before its
        // cells are written.
        row = seisekiRow(row);
        row[SeisekiColumn::Name] = name;
        row[SeisekiColumn::Games] = plusOne(row[SeisekiColumn::Games]);
        if (counter >= 0)
            row[counter] = plusOne(row[counter]);
        return RecordOutcome::Updated;
    }
    QStringList row = seisekiRow({appId, name, QStringLiteral("1")});
    for (int c = SeisekiColumn::Wins; c <= SeisekiColumn::Draws; ++c)
        row[c] = c == counter ? QStringLiteral("1") : QStringLiteral("0");
    if (at)
        *at = table.size();
    table.append(row);
    return RecordOutcome::Added;
}

void MP_SeisekiWrite(SeisekiTable &table, const QString &appId, const QString &name, int code,
                     const std::function<void(qsizetype row)> &refreshRow, const std::function<void()> &writeFile)
{
    core::errors::catchAll(kRecordErrorBox, [&] {
        qsizetype row = 0;
        const RecordOutcome outcome = recordGame(table, appId, name, code, &row);
        // Throwing lets catchAll show the error box, and skips both the row refresh and the file
        // write.
        if (outcome == RecordOutcome::Refused)
            throw core::errors::UnsupportedFormatException("opponent ID holds a separator");
        if (refreshRow)
            refreshRow(row);
        if (writeFile)
            writeFile();
    });
}

// Games is not used; the rate is wins over wins, losses and draws, rounded to the nearest whole
// number: 2, 1, 0 gives 66.67, shown as "67%".
QString winRate(const QStringList &row)
{
    const qint64 w = readNumber(row.value(SeisekiColumn::Wins));
    const qint64 l = readNumber(row.value(SeisekiColumn::Losses));
    const qint64 d = readNumber(row.value(SeisekiColumn::Draws));
    const qint64 sum = w + l + d;
    if (sum == 0)
        return QStringLiteral("0%");
    const double rate = static_cast<double>(w) / static_cast<double>(sum) * 100.0;
    return QString::number(static_cast<qint64>(std::llround(rate))) + u'%';
}

QList<SeisekiListRow> listRows(const SeisekiTable &table)
{
    QList<SeisekiListRow> rows;
    rows.reserve(table.size());
    for (const QStringList &r : table) {
        SeisekiListRow lr;
        // A row with no ID shows as an empty line, and its cells stay unset.
        if (r.value(SeisekiColumn::AppID).isEmpty()) {
            lr.blank = true;
        } else {
            lr.cells = {r.value(SeisekiColumn::Name),   r.value(SeisekiColumn::Games), r.value(SeisekiColumn::Wins),
                        r.value(SeisekiColumn::Losses), r.value(SeisekiColumn::Draws), winRate(r)};
        }
        rows.append(lr);
    }
    return rows;
}

namespace {

void fillItem(QTreeWidgetItem *item, const SeisekiListRow &lr)
{
    for (int c = 0; c < 6; ++c) {
        item->setText(c, lr.blank ? QString() : lr.cells[static_cast<std::size_t>(c)]);
        if (c > 0 && !lr.blank)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace

void MP_SeisekiPrint(QTreeWidget *list, const SeisekiTable &table)
{
    core::errors::checkedPtr(list, "match-record list");
    // Updates stay off while the list is cleared and the whole batch is added, so it is redrawn
    // once.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const SeisekiListRow &lr : listRows(table)) {
        auto *item = new QTreeWidgetItem;
        if (!lr.blank)
            fillItem(item, lr);
        items.append(item);
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

void MP_SeisekiPrintRow(QTreeWidget *list, const SeisekiTable &table, qsizetype row)
{
    core::errors::checkedPtr(list, "match-record list");
    const qsizetype shown = list->topLevelItemCount();
    // One item is touched only when the list matches the table: the same count with the row in
    // range, or one item fewer with the row being the new last (5 shown, 6 rows, row 5 appends).
    // Anything else rebuilds it all.
    const bool changed = shown == table.size() && row >= 0 && row < shown;
    const bool added = shown + 1 == table.size() && row == shown;
    if (!changed && !added) {
        MP_SeisekiPrint(list, table);
        return;
    }
    const SeisekiListRow lr = listRows({table[row]}).value(0);
    if (row < shown) {
        fillItem(list->topLevelItem(static_cast<int>(row)), lr);
        return;
    }
    auto *item = new QTreeWidgetItem;
    fillItem(item, lr);
    list->addTopLevelItem(item);
}

QByteArray resultsFileBytes(const SeisekiTable &table)
{
    QByteArray out;
    for (const QStringList &r : table) {
        QString line;
        // Every cell, the last too, is followed by a comma, so each line ends in one; the spare
        // column is not written.
        for (int c = SeisekiColumn::AppID; c <= SeisekiColumn::Draws; ++c) {
            // In practice only a name can carry a separator: IDs with one are
            // never recorded, and cells read from the file cannot hold one.
            line += storableName(r.value(c));
            line += u',';
        }
        out += line.toUtf8();
        out += kLineEnd;
    }
    return out;
}

SeisekiTable parseResultsFile(const QByteArray &bytes)
{
    SeisekiTable table;
    const QStringList lines = splitLines(bytes);
    table.reserve(lines.size());
    // The six stored columns are the first six comma-separated fields; the
    // spare column is never read from the file.
    for (const QString &line : lines)
        table.append(seisekiRow(line.split(u',').mid(0, SeisekiColumn::Draws + 1)));
    return table;
}

} // namespace records
