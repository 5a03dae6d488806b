#pragma once
// The forms of the computer player's code. A release build targets a
// portable baseline and carries, beside its own code, copies of the
// searches, levels, evaluations and board rules built for AVX2 and for
// AVX-512; at start-up the program takes the best form the processor runs.
// QVO_CPU_FORMS=plain|avx2|avx512 in the environment forces one (for tests
// and comparisons): a form this processor or this build lacks is refused
// and the program stops with a message.
//
// A build without the copies (a debug, sanitizer or fuzz build, or one for
// a named -march target) has only its own code: the plain form.

#include <string>
#include <string_view>

namespace cpu::forms {

enum class Form { Plain, Avx2, Avx512 };

std::string_view name(Form form);

// What a processor offers the forms: AVX2 (with the x86-64-v3 set) and
// AVX-512 (x86-64-v4 with VBMI and VPOPCNTDQ).
struct Support {
    bool avx2 = false;
    bool avx512 = false;
};
Support processorSupport();
// True when this program carries the AVX2 and AVX-512 copies.
bool formsBuilt();

// The form for a request (the value of QVO_CPU_FORMS; empty or unset asks
// for the best one), or why it is refused.
struct Choice {
    Form form = Form::Plain;
    std::string error;
};
Choice choose(std::string_view request, Support support, bool built);

// The form this process runs.
Form active();

// The form of the code that answers this call: dispatched like the searches,
// so it names the copy that really runs them.
std::string_view runningForm();

} // namespace cpu::forms
