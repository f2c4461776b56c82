/*
 * Swaps the calling thread's locale on construction and puts it back on destruction, so a scope
 * must end on its own thread.
 */
#include "geo/base/CNumericScope.h"

namespace {

locale_t NumericC()
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

CNumericScope::CNumericScope()
{
    // If newlocale failed, previous_ stays null and the destructor changes nothing either.
    if (const locale_t c = NumericC(); c != static_cast<locale_t>(nullptr))
        previous_ = uselocale(c);
}

CNumericScope::~CNumericScope()
{
    if (previous_ != static_cast<locale_t>(nullptr))
        uselocale(previous_);
}
