/*
 * A listener still registered on destruction leaves its broadcaster; both notification handlers
 * are empty defaults.
 */
#include "app/core/ExView.h"

#include "app/core/UpdateBroadcaster.h"

CExView::~CExView()
{
    if (m_broadcaster != nullptr)
        m_broadcaster->RemoveListener(this);
}

void CExView::OnUpdate(UpdateReceiver* /*sender*/, HintCode /*code*/, CUpdateHint* /*hint*/) {}

void CExView::OnInitialUpdate() {}
