#include "records/notation.h"

#include <array>

namespace records {

namespace {

bool onBoard(int cell)
{
    if (cell < 11 || cell > 88)
        return false;
    const int col = cell % 10;
    return col >= 1 && col <= 8;
}

QString squareName(int column, int row) { return QString(QChar(u'a' + (column - 1))) + QChar(u'0' + row); }

// One of the eight symmetries: how the cell index is transformed, and whether
// the transformed index is named directly or mirrored left to right.
struct Symmetry {
    int (*transform)(int m);
    bool mirrored;
};

int identity(int m) { return m; }
int halfTurn(int m) { return 99 - m; }
int diagonalA1H8(int m) { return 10 * (m % 10) + 9 - m / 10; }
int diagonalH1A8(int m) { return 10 * (9 - m % 10) + m / 10; }

// The order in which they are tried matters only in that exactly one of them
// fits any first move, so the first fit is the fit.
const std::array<Symmetry, 8> kSymmetries = {{
    {identity, false},     // f5
    {identity, true},      // c5
    {halfTurn, false},     // c4
    {halfTurn, true},      // f4
    {diagonalA1H8, false}, // e3
    {diagonalA1H8, true},  // e6
    {diagonalH1A8, false}, // d6
    {diagonalH1A8, true},  // d3
}};

QString name(const Symmetry &s, int cell)
{
    // Indexes far outside the board would make the transforms meaningless;
    // they have no name whatever the symmetry.
    if (cell < 0 || cell > 99)
        return {};
    const int t = s.transform(cell);
    return s.mirrored ? MP_KifuNoHenkanReverse(t) : MP_KifuNoHenkan(t);
}

} // namespace

QString MP_KifuNoHenkan(int cell)
{
    if (!onBoard(cell))
        return {};
    return squareName(cell % 10, cell / 10);
}

QString MP_KifuNoHenkanReverse(int cell)
{
    if (!onBoard(cell))
        return {};
    return squareName(9 - cell % 10, cell / 10);
}

QString MP_GetKifu(const QList<int> &record)
{
    if (record.isEmpty())
        return {};
    const Symmetry *chosen = nullptr;
    for (const Symmetry &s : kSymmetries) {
        if (name(s, record.first()) == QLatin1String("f5")) {
            chosen = &s;
            break;
        }
    }
    QString result;
    if (!chosen)
        return result;
    result.reserve(record.size() * 2);
    for (int cell : record)
        result += name(*chosen, cell);
    return result;
}

} // namespace records
