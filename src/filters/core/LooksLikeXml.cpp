/*
 * Skips a UTF-8 signature and then white space, and accepts what begins with '<' there; text that
 * has run out, even empty text, passes too.
 */
#include "filters/core/LooksLikeXml.h"

bool LooksLikeXml(const char* begin, const char* end)
{
    if (!begin || !end)
        return false;
    const char* p = begin;
    if (end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    return p >= end || *p == '<';
}
