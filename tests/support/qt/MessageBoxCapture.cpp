/*
 * Swaps the message box hook for a lambda that records and answers each request, until the
 * destructor puts the previous hook back.
 */
#include "support/qt/MessageBoxCapture.h"

#include <algorithm>
#include <utility>

namespace qttest {

MessageBoxCapture::MessageBoxCapture(std::vector<MessageResult> answers)
{
    // The lookup below needs at least one answer.
    if (answers.empty())
        answers.push_back(MessageResult::Ok);
    m_previous = SetMessageBoxHook([this, answers = std::move(answers)](const MessageBoxRequest& request) {
        shown.push_back(request);
        // The box just recorded counts: with two answers, the third box gets index min(3, 2) - 1 =
        // 1.
        return answers[std::min(shown.size(), answers.size()) - 1];
    });
}

MessageBoxCapture::MessageBoxCapture(MessageBoxHook answer)
{
    m_previous = SetMessageBoxHook([this, answer = std::move(answer)](const MessageBoxRequest& request) {
        const MessageResult result = answer(request);
        shown.push_back(request);
        return result;
    });
}

MessageBoxCapture::~MessageBoxCapture()
{
    SetMessageBoxHook(std::move(m_previous));
}

} // namespace qttest
