#pragma once
// Generated player IDs: the moment of creation coded as twelve letters
// through the site's ID code table, shuffled by its position order, behind
// one random letter A..J.

#include "core/seams.h"

#include <QString>

#include <memory>

namespace settings {

class IDclass {
public:
    // Takes its own generator from the random seam, seeded once.
    IDclass();
    virtual ~IDclass();

    // A new generated ID for the current date and time: 13 upper-case
    // letters (11 in a year whose last two digits are 60..99, which the code
    // table does not cover).
    virtual QString MP_henkan();

protected:
    // The two-letter code of a one-character text; empty when it has none.
    virtual QString MP_table(const QString &ch);
    // One random letter A..J.
    virtual QString MP_RNDhenkan();

private:
    std::unique_ptr<core::seams::Random> random_;
};

} // namespace settings
