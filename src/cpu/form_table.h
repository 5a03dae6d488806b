#pragma once
// The calls that switch to the chosen form of the computer player's code
// (see cpu_forms.h). Each is a coarse step (a search from its root, a level,
// an evaluation, a move list), so the check costs nothing beside the work;
// everything such a call reaches runs in the chosen form's own copy of the
// code, whose copies of these calls do not switch again.
//
// A dispatched function starts with QVO_FORM_CALL(entry, its arguments)
// (QVO_FORM_CALL_STATIC for a static one): in the build's own code that hands
// the call to the chosen form, if one was chosen; in a form's code it is
// nothing.

#include "cpu/cpu_forms.h"
#include "cpu/cpu_levels.h"
#include "cpu/player_search.h"
#include "cpu/reversi_cpu.h"
#include "cpu/search.h"

#define QVO_FORM_ENTRIES(X)                                                 \
    X(tansaku, &search::Searcher::MP_Tansaku)                               \
    X(tansakuKakucho, &search::Searcher::MP_TansakuKakucho)                 \
    X(tansaku1, &search::Searcher::MP_Tansaku1)                             \
    X(tansaku1Kakucho, &search::Searcher::MP_Tansaku1Kakucho)               \
    X(tansakuStd, &search::Searcher::MP_TansakuSTD)                         \
    X(asaiTansaku, &search::Searcher::MP_AsaiTansaku)                       \
    X(asaiTansakuKakucho, &search::Searcher::MP_AsaiTansakuKakucho)         \
    X(asaitansaku2, &search::Searcher::MP_Asaitansaku2)                     \
    X(asaiTansaku3, &search::Searcher::MP_AsaiTansaku3)                     \
    X(hissyo, &search::Searcher::MP_TansakuHissyo)                          \
    X(kanzen, &search::Searcher::MP_TansakuKanzen)                          \
    X(asaiTansakuKanzen, &search::Searcher::MP_AsaiTansakuKanzen)           \
    X(zenmetu, &search::Searcher::MP_TansakuZenmetu)                        \
    X(zenmetuCheck, &search::Searcher::MP_TansakuZenmetuCheck)              \
    X(zenmetuOkerubasyo, &search::Searcher::MP_TansakuZenmetuOkerubasyo)    \
    X(cpuMove, &CpuMover::MP_CPU)                                           \
    X(level06, &CpuMover::MP_Level06)                                       \
    X(level07, &CpuMover::MP_Level07)                                       \
    X(level08, &CpuMover::MP_Level08)                                       \
    X(level09, &CpuMover::MP_Level09)                                       \
    X(level10, &CpuMover::MP_Level10)                                       \
    X(level11, &CpuMover::MP_Level11)                                       \
    X(level12, &CpuMover::MP_Level12)                                       \
    X(level13, &CpuMover::MP_Level13)                                       \
    X(level14, &CpuMover::MP_Level14)                                       \
    X(level15, &CpuMover::MP_Level15)                                       \
    X(level16, &CpuMover::MP_Level16)                                       \
    X(level17, &CpuMover::MP_Level17)                                       \
    X(level18, &CpuMover::MP_Level18)                                       \
    X(level19, &CpuMover::MP_Level19)                                       \
    X(level20, &CpuMover::MP_Level20)                                       \
    X(level21, &CpuMover::MP_Level21)                                       \
    X(level22, &CpuMover::MP_Level22)                                       \
    X(level23, &CpuMover::MP_Level23)                                       \
    X(level24, &CpuMover::MP_Level24)                                       \
    X(level25, &CpuMover::MP_Level25)                                       \
    X(level26, &CpuMover::MP_Level26)                                       \
    X(level27, &CpuMover::MP_Level27)                                       \
    X(level28, &CpuMover::MP_Level28)                                       \
    X(level29, &CpuMover::MP_Level29)                                       \
    X(level30, &CpuMover::MP_Level30)                                       \
    X(level31, &CpuMover::MP_Level31)                                       \
    X(level32, &CpuMover::MP_Level32)                                       \
    X(level01, &ReversiCPU::MP_Level01)                                     \
    X(level02, &ReversiCPU::MP_Level02)                                     \
    X(level03, &ReversiCPU::MP_Level03)                                     \
    X(level04, &ReversiCPU::MP_Level04)                                     \
    X(level05, &ReversiCPU::MP_Level05)                                     \
    X(iteHyoka, &ReversiCPU::MP_IteHyoka)                                   \
    X(iteHyoka2, &ReversiCPU::MP_IteHyoka2)                                 \
    X(iteHyoka3, &ReversiCPU::MP_IteHyoka3)                                 \
    X(henHyoka, &ReversiCPU::MP_HenHyoka)                                   \
    X(henHyoka2, &ReversiCPU::MP_HenHyoka2)                                 \
    X(banmenHyoka, &ReversiCPU::MP_BanmenHyoka)                             \
    X(banmenHyokaKakucho, &ReversiCPU::MP_BanmenHyokaKakucho)               \
    X(banmenHyokaOnMasks, &ReversiCPU::MP_BanmenHyokaOnMasks)               \
    X(banmenHyokaKakuchoOnMasks, &ReversiCPU::MP_BanmenHyokaKakuchoOnMasks) \
    X(banmenHyoka3, &ReversiCPU::MP_BanmenHyoka3)                           \
    X(hantei, &ReversiCPU::MP_hantei)                                       \
    X(runningForm, &forms::runningForm)

namespace cpu::forms::detail {

// One form's entry points: its own copies of the functions above.
struct FormTable {
#define QVO_FORM_TABLE_MEMBER(name, pointer) decltype(pointer) name;
    QVO_FORM_ENTRIES(QVO_FORM_TABLE_MEMBER)
#undef QVO_FORM_TABLE_MEMBER
};

// The chosen form's table; null while the build's own code is the one chosen.
// Set once, before any other start-up code of the program runs.
extern const FormTable *g_table;

} // namespace cpu::forms::detail

#if defined(QVO_FORM)
namespace cpu::forms::detail {
// A form's copy of a dispatched function does not hand its arguments on; this
// keeps a parameter that only the hand-over reads from counting as unused.
template <class... Args>
constexpr void argumentsNotHandedOn(const Args &...)
{}
} // namespace cpu::forms::detail
#define QVO_FORM_CALL(entry, ...) ::cpu::forms::detail::argumentsNotHandedOn(__VA_ARGS__)
#define QVO_FORM_CALL_STATIC(entry, ...) ::cpu::forms::detail::argumentsNotHandedOn(__VA_ARGS__)
#else
#define QVO_FORM_CALL(entry, ...)                                                       \
    if (const ::cpu::forms::detail::FormTable *qvoForm = ::cpu::forms::detail::g_table) \
    return (this->*(qvoForm->entry))(__VA_ARGS__)
#define QVO_FORM_CALL_STATIC(entry, ...)                                                \
    if (const ::cpu::forms::detail::FormTable *qvoForm = ::cpu::forms::detail::g_table) \
    return qvoForm->entry(__VA_ARGS__)
#endif
