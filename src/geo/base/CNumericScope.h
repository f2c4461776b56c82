#pragma once

#include <locale.h>

// While it lives, the calling thread writes and reads numbers as the C
// locale does (a decimal point, no grouping), whatever LC_NUMERIC the
// program runs under: for printf- and strtod-style calls whose texts are
// the program's own, stored or shown the same in every language.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};
