#pragma once
// How the computer player's headers declare their constants. A run-time form
// (see cpu_forms.h) is compiled with -fno-weak, so that nothing it emits can
// be merged with the baseline's copy. GCC cannot share an inline variable in
// that mode either: it gives each one internal linkage and says so with a
// warning that no switch names, so none can turn it off alone. In a form the
// constants are therefore declared with the linkage GCC gives them anyway
// (a namespace-scope one static, a class member a plain static const integer,
// read by value only), which leaves the object code as it was and the form
// compiled with every other warning on.

#if defined(QVO_FORM)
#define QVO_CONSTANT static constexpr
#define QVO_MEMBER_CONSTANT static const
#else
#define QVO_CONSTANT inline constexpr
#define QVO_MEMBER_CONSTANT static constexpr
#endif
