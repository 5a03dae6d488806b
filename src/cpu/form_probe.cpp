// Built into every form, so a test can ask which copy runs.

#include "cpu/cpu_forms.h"
#include "cpu/form_table.h"

namespace cpu::forms {

std::string_view runningForm()
{
    QVO_FORM_CALL_STATIC(runningForm);
#if defined(QVO_FORM) && defined(__AVX512VBMI__)
    return "avx512";
#elif defined(QVO_FORM) && defined(__AVX2__)
    return "avx2";
#else
    return "plain";
#endif
}

} // namespace cpu::forms
