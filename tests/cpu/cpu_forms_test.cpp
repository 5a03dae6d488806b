// The choice among the forms of the computer player's code, and that the form
// chosen is the one whose code runs. `make test` runs this whole program once
// per form the processor has (QVO_CPU_FORMS), so every other test here,
// the search fingerprint included, holds each form too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cpu/cpu_forms.h"

namespace {

using cpu::forms::choose;
using cpu::forms::Form;
using cpu::forms::Support;

TEST(CpuForms, ChoiceByRequestProcessorAndBuild)
{
    const Support none{}, avx2{true, false}, both{true, true};
    struct Case {
        const char *request;
        Support support;
        bool built;
        Form form;
        bool refused;
    };
    const Case cases[] = {
        // Unset: the best the processor has, the plain form where nothing
        // fits or the build has no copies.
        {"", both, true, Form::Avx512, false},
        {"", avx2, true, Form::Avx2, false},
        {"", none, true, Form::Plain, false},
        {"", both, false, Form::Plain, false},
        // Forced: taken where processor and build have it, refused otherwise.
        {"plain", both, true, Form::Plain, false},
        {"plain", none, false, Form::Plain, false},
        {"avx2", both, true, Form::Avx2, false},
        {"avx2", avx2, true, Form::Avx2, false},
        {"avx512", both, true, Form::Avx512, false},
        {"avx2", none, true, Form::Plain, true},
        {"avx512", avx2, true, Form::Plain, true},
        {"avx512", none, true, Form::Plain, true},
        {"avx2", both, false, Form::Plain, true},
        {"avx512", both, false, Form::Plain, true},
        {"AVX2", both, true, Form::Plain, true},
        {"sse4", both, true, Form::Plain, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("request '") + c.request + "', avx2 " + std::to_string(c.support.avx2) + ", avx512 " +
                     std::to_string(c.support.avx512) + ", built " + std::to_string(c.built));
        const cpu::forms::Choice got = choose(c.request, c.support, c.built);
        EXPECT_EQ(got.form, c.form);
        EXPECT_EQ(!got.error.empty(), c.refused) << got.error;
    }
}

TEST(CpuForms, TheChosenFormIsTheOneRunning)
{
    const char *request = std::getenv("QVO_CPU_FORMS");
    const cpu::forms::Choice expected = choose(request ? request : "", cpu::forms::processorSupport(),
                                               cpu::forms::formsBuilt());
    ASSERT_TRUE(expected.error.empty()) << expected.error; // the program would not have started
    EXPECT_EQ(cpu::forms::active(), expected.form);
    if (request) {
        EXPECT_EQ(cpu::forms::name(cpu::forms::active()), request);
    }
    // The code that answers is the copy built for that form.
    EXPECT_EQ(cpu::forms::runningForm(), cpu::forms::name(cpu::forms::active()));
}

} // namespace
