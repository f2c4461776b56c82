/*
 * Gathers the type of each file_id that has a valid one, to tell whether anything can be imported
 * and, if not, to word the refusal.
 */
#include "fit/filter/FitFileTypes.h"

#include "fit/filter/FitValueTexts.h"

void FitFileTypes::OnMesg(fit::FileIdMesg& mesg)
{
    if (!mesg.IsFieldValueValid(0))
        return;
    const std::uint8_t type = mesg.GetType();
    readable_ = readable_ || type == FitFileActivity || type == FitFileCourse;
    // The separate flag is needed because first_ starts at 0, which alone could not be told from a
    // type 0 that was read.
    if (!seen_) {
        seen_ = true;
        first_ = type;
    }
}

std::wstring FitFileTypes::RefusalText() const
{
    const std::wstring what = seen_ ? L"The file is a FIT file of type " + std::wstring(FitFileTypeText(first_)) +
                                          L" (" + std::to_wstring(first_) + L")"
                                    : std::wstring(L"The file is a FIT file without a file type");
    return what + L": it holds no activity or course.";
}
