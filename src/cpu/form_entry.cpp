// A form's table of entry points (see form_table.h). Built only into a form,
// with the rest of its code: the table is the one name the form exports, and
// the functions it points at are that form's own copies.

#if defined(QVO_FORM)
#include "cpu/form_table.h"

namespace cpu {
#define QVO_FORM_TAKE(name, pointer) pointer,
extern "C" const forms::detail::FormTable QVO_FORM_TABLE = {QVO_FORM_ENTRIES(QVO_FORM_TAKE)};
#undef QVO_FORM_TAKE
} // namespace cpu
#endif
