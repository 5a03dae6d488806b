// The choice of form, made once before any other start-up code of the
// program runs, so every call sees the same form from the first one on.

#include "cpu/cpu_forms.h"

#include <cstdio>
#include <cstdlib>

#include "cpu/form_table.h"

#if defined(QVO_CPU_FORMS_BUILT)
// These tables are declared only in builds that carry the AVX2 and AVX-512 copies; chooseAtStart
// points g_table at one of them.
extern "C" const cpu::forms::detail::FormTable qvo_cpu_form_avx2;
extern "C" const cpu::forms::detail::FormTable qvo_cpu_form_avx512;
#endif

namespace cpu::forms {

namespace detail {
// Left null when the plain form is chosen or the build has no copies.
const FormTable *g_table = nullptr;
} // namespace detail

namespace {

Form g_active = Form::Plain;

// Priority 101 is the lowest number a program may give, so this runs ahead of constructors with
// default or higher priority numbers.
[[gnu::constructor(101)]] void chooseAtStart()
{
    const char *request = std::getenv("QVO_CPU_FORMS");
    const Choice c = choose(request ? request : "", processorSupport(), formsBuilt());
    // Errors arise only from a non-empty request, so request is never null when printed; the
    // process stops with status 2 rather than run a form other than the one asked for.
    if (!c.error.empty()) {
        std::fprintf(stderr, "QVO_CPU_FORMS=%s: %s\n", request, c.error.c_str());
        std::exit(2);
    }
    g_active = c.form;
#if defined(QVO_CPU_FORMS_BUILT)
    if (c.form == Form::Avx2)
        detail::g_table = &qvo_cpu_form_avx2;
    else if (c.form == Form::Avx512)
        detail::g_table = &qvo_cpu_form_avx512;
#endif
}

} // namespace

std::string_view name(Form form)
{
    switch (form) {
    case Form::Avx2: return "avx2";
    case Form::Avx512: return "avx512";
    case Form::Plain: break;
    }
    return "plain";
}

Support processorSupport()
{
    Support s;
#if defined(QVO_CPU_FORMS_BUILT)
    __builtin_cpu_init();
    s.avx2 = __builtin_cpu_supports("x86-64-v3");
    s.avx512 = s.avx2 && __builtin_cpu_supports("x86-64-v4") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vpopcntdq");
#endif
    return s;
}

bool formsBuilt()
{
#if defined(QVO_CPU_FORMS_BUILT)
    return true;
#else
    return false;
#endif
}

Choice choose(std::string_view request, Support support, bool built)
{
    Choice c;
    // An unset or empty request takes the best form the build and processor allow; a build without
    // copies always gets Plain.
    if (request.empty()) {
        if (built)
            c.form = support.avx512 ? Form::Avx512 : support.avx2 ? Form::Avx2 : Form::Plain;
        return c;
    }
    if (request == "plain")
        return c;
    // Names must match exactly, so "AVX2" is refused as unknown. Example: "avx512" on a processor
    // with only AVX2 returns Plain with the lacks-AVX-512 message.
    if (request != "avx2" && request != "avx512") {
        c.error = "no such form (plain, avx2 or avx512)";
        return c;
    }
    const bool avx512 = request == "avx512";
    if (!built)
        c.error = "this build has no run-time forms";
    else if (avx512 ? !support.avx512 : !support.avx2)
        c.error = avx512 ? "this processor lacks AVX-512 (with VBMI and VPOPCNTDQ)" : "this processor lacks AVX2";
    else
        c.form = avx512 ? Form::Avx512 : Form::Avx2;
    return c;
}

Form active() { return g_active; }

} // namespace cpu::forms
