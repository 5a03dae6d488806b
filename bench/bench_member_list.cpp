// Reading the lounge's member list into the member table: one pass over the
// text however many records it holds (the table keeps at most
// net::kMaxMemberRows of them).

#include "net/lounge_session.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

QString memberList(int records)
{
    const QChar soh(net::kSoh);
    QStringList out;
    out.reserve(records);
    for (int i = 0; i < records; ++i) {
        QString status;
        for (const QString &f : {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("相手の名前"),
                                 QStringLiteral("1\b5\x03"
                                                "1\b6"),
                                 QStringLiteral("0"), QStringLiteral("300"), QStringLiteral("0")})
            status += f + soh;
        out << QStringLiteral("1\t") + QString::number(i) + QLatin1Char('\t') + status + QStringLiteral("\tメンバー") +
                   QString::number(i) + QStringLiteral("\t000128255");
    }
    return out.join(QLatin1Char('\r'));
}

void BM_MemberTable(benchmark::State &state)
{
    const QString list = memberList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto table = net::memberTable(list);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * list.size() * 2);
}
BENCHMARK(BM_MemberTable)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
