#include "records/results.h"

#include "app/errors.h"
#include "app/splitter.h"
#include "records/text_util.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>

namespace records {

namespace {

const QString kRecordErrorBox = QStringLiteral("Error <成績保存>");

QString plusOne(const QString &counter) { return QString::number(readNumber(counter) + 1); }

int counterColumn(int code)
{
    switch (code) {
    case Won: return SeisekiRow::Wins;
    case Lost: return SeisekiRow::Losses;
    case Drawn: return SeisekiRow::Draws;
    default: return -1;
    }
}

// A name from the network must not add fields or lines to the file; the
// full-width comma keeps it readable.
QString storableName(QString name)
{
    name.replace(u',', QChar(0xFF0C));
    return flattenLines(std::move(name));
}

} // namespace

bool isStorableAppID(const QString &appId)
{
    return !appId.contains(u',') && !appId.contains(u'\r') && !appId.contains(u'\n');
}

RecordOutcome recordGame(SeisekiTable &table, const QString &appId, const QString &name, int code)
{
    if (!isStorableAppID(appId))
        return RecordOutcome::Refused;
    const int counter = counterColumn(code);
    for (SeisekiRow &row : table) {
        if (row[SeisekiRow::AppID] != appId)
            continue;
        row[SeisekiRow::Name] = name;
        row[SeisekiRow::Games] = plusOne(row[SeisekiRow::Games]);
        if (counter >= 0)
            row[counter] = plusOne(row[counter]);
        return RecordOutcome::Updated;
    }
    SeisekiRow row;
    row[SeisekiRow::AppID] = appId;
    row[SeisekiRow::Name] = name;
    row[SeisekiRow::Games] = QStringLiteral("1");
    for (int c = SeisekiRow::Wins; c <= SeisekiRow::Draws; ++c)
        row[c] = c == counter ? QStringLiteral("1") : QStringLiteral("0");
    table.append(row);
    return RecordOutcome::Added;
}

void MP_SeisekiWrite(SeisekiTable &table, const QString &appId, const QString &name, int code,
                     const std::function<void()> &refreshList, const std::function<void()> &writeFile)
{
    errors::catchAll(kRecordErrorBox, [&] {
        const RecordOutcome outcome = recordGame(table, appId, name, code);
        if (outcome == RecordOutcome::Refused)
            throw errors::UnsupportedFormatException("opponent ID holds a separator");
        if (refreshList)
            refreshList();
        if (outcome == RecordOutcome::Added && writeFile)
            writeFile();
    });
}

QString winRate(const SeisekiRow &row)
{
    const qint64 w = readNumber(row[SeisekiRow::Wins]);
    const qint64 l = readNumber(row[SeisekiRow::Losses]);
    const qint64 d = readNumber(row[SeisekiRow::Draws]);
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
    for (const SeisekiRow &r : table) {
        SeisekiListRow lr;
        if (r[SeisekiRow::AppID].isEmpty()) {
            lr.blank = true;
        } else {
            lr.cells = {r[SeisekiRow::Name], r[SeisekiRow::Games], r[SeisekiRow::Wins],
                        r[SeisekiRow::Losses], r[SeisekiRow::Draws], winRate(r)};
        }
        rows.append(lr);
    }
    return rows;
}

void MP_SeisekiPrint(QTreeWidget *list, const SeisekiTable &table)
{
    errors::checkedPtr(list, "match-record list");
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const SeisekiListRow &lr : listRows(table)) {
        auto *item = new QTreeWidgetItem;
        if (!lr.blank) {
            for (int c = 0; c < 6; ++c) {
                item->setText(c, lr.cells[static_cast<std::size_t>(c)]);
                if (c > 0)
                    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        items.append(item);
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

QByteArray resultsFileBytes(const SeisekiTable &table)
{
    QByteArray out;
    for (const SeisekiRow &r : table) {
        QString line;
        for (int c = SeisekiRow::AppID; c <= SeisekiRow::Draws; ++c) {
            // In practice only a name can carry a separator: IDs with one are
            // never recorded, and cells read from the file cannot hold one.
            line += storableName(r[c]);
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
    for (const QString &line : splitLines(bytes)) {
        SeisekiRow row;
        for (int c = SeisekiRow::AppID; c <= SeisekiRow::Draws; ++c)
            row[c] = myNTFCF::MG_nthField(line, u',', c + 1);
        table.append(row);
    }
    return table;
}

} // namespace records
