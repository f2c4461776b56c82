/*
 * Holds the less travelled paths of the pull scanner, while the inline Next handles the common
 * events. Reset sets the input range; Next then calls on the helpers here, which return a
 * position, move p_, lower depth_ or record an error through Fail. SkipElement in turn drives Next
 * to pass over a whole element.
 */
#include "geo/base/XmlScanner.h"

namespace {

constexpr std::string_view CdataOpen = "<![CDATA[";

} // namespace

void XmlScanner::Reset(const char* begin, const char* end)
{
    p_ = begin;
    end_ = end;
    if (!p_ || p_ > end_)
        p_ = end_ = nullptr;
    error_ = XmlErrorNone;
    errorPosition_ = nullptr;
    depth_ = 0;
}

void XmlScanner::Grow()
{
    // The added 16 lets an empty list grow: sizes run 0, 16, 48, 112.
    open_.resize(open_.size() * 2 + 16);
}

const char* XmlScanner::SkipCdata(const char* lt) const
{
    while (lt != end_ && StartsWith(lt, end_, CdataOpen)) {
        const char* close = FindText(lt + CdataOpen.size(), end_, "]]>");
        if (!close)
            return nullptr;
        // Plain text may stand between sections: for "<![CDATA[a]]>b<![CDATA[c]]></x>" the loop
        // runs twice and returns the '<' of "</x>".
        lt = FindTagStart(close + 3, end_);
    }
    return lt;
}

bool XmlScanner::SkipMarkup(const char* lt)
{
    if (StartsWith(lt, end_, "<!--")) {
        const char* close = FindText(lt + 4, end_, "-->");
        if (!close)
            Fail(XmlErrorUnterminatedComment, lt);
        else
            p_ = close + 3;
        return true;
    }
    if (lt[1] == '?') {
        const char* close = FindText(lt + 2, end_, "?>");
        if (!close)
            Fail(XmlErrorUnterminatedSection, lt);
        else
            p_ = close + 2;
        return true;
    }
    return false;
}

bool XmlScanner::CloseByName(const char* lt, const char* name, const char* nameEnd)
{
    const std::string_view closed(name, static_cast<std::size_t>(nameEnd - name));
    if (closed.empty()) {
        Fail(XmlErrorEmptyTag, lt);
        return false;
    }
    // Depth is tested first, since the index depth_ - 1 would wrap at 0.
    if (depth_ == 0 || closed != open_[depth_ - 1]) {
        Fail(XmlErrorMismatchedTag, lt);
        return false;
    }
    --depth_;
    return true;
}

bool XmlScanner::SkipElement(const char*& end)
{
    // The start tag already counts in depth_: if that is 3 here, nested end tags leave 3 or more
    // and the element's own leaves 2.
    const std::size_t outside = depth_ - 1;
    for (;;) {
        const Event event = Next();
        if (event.kind == Error || event.kind == Finished)
            return false;
        if (event.kind == EndTag && depth_ == outside) {
            end = event.end;
            return true;
        }
    }
}

const char* XmlScanner::FindLastText(const char* p, const char* end, std::string_view what)
{
    if (p >= end)
        return nullptr;
    const std::string_view hay(p, static_cast<std::size_t>(end - p));
    const std::size_t at = hay.rfind(what);
    return at == std::string_view::npos ? nullptr : p + at;
}
