/*
 * Gives the calculator pages their common profile, caption and Calculate button.
 */
#include "dialogs/geocalc/GeoCalcPage.h"

#include <QPushButton>

CGeoCalcPage::CGeoCalcPage(Profile& profile, const QString& caption)
    : QWidget(nullptr), m_profile(profile), m_caption(caption)
{
}

QPushButton* CGeoCalcPage::MakeCalculateButton()
{
    auto* button = new QPushButton(QStringLiteral("&Calculate"), this);
    button->setObjectName(QStringLiteral("1012"));
    button->setAutoDefault(false);
    // Calculate() is virtual, so the click runs the override of the derived page.
    connect(button, &QPushButton::clicked, this, [this]() { Calculate(); });
    return button;
}
