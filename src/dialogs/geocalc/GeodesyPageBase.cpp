/*
 * Keeps the geodesy method and the unit as widget state and moves both to and from the page's
 * profile section. A derived page first adds the buttons and fills the units, then calls
 * LoadMethodAndUnit, which needs both to be there. From then on a user's click on a method or
 * choice of a unit runs the page's Calculate.
 */
#include "dialogs/geocalc/GeodesyPageBase.h"

#include "app/profile/Profile.h"
#include "platform/qt/QtBridge.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// The section pointer is kept, not the text, so the string must live as long as the page.
CGeodesyPageBase::CGeodesyPageBase(Profile& profile, const QString& caption, const wchar_t* section)
    : CGeoCalcPage(profile, caption), m_section(section)
{
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("1007"));
    m_methods = new QButtonGroup(this);
    // idClicked comes from user clicks only, so checking the stored button while loading starts no
    // calculation.
    connect(m_methods, &QButtonGroup::idClicked, this, [this]() { Calculate(); });
}

int CGeodesyPageBase::GetMethod() const
{
    const int id = m_methods->checkedId();
    // Button ids run from 1002 to 1004, so id 1003 gives method 1.
    return id < 0 ? -1 : id - 1002;
}

void CGeodesyPageBase::AddMethodButtons(QVBoxLayout* layout)
{
    const wchar_t* texts[] = {L"&Vincenty (orthodrome, high accuracy, WGS84)",
                              L"&Great circle (orthodrome, r=1852*180*60/pi)",
                              L"&Rhumb line (loxodrome, r=1852*180*60/pi)"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(ToQString(texts[i]), this);
        button->setObjectName(QString::number(1002 + i));
        m_methods->addButton(button, 1002 + i);
        layout->addWidget(button);
    }
}

void CGeodesyPageBase::FillUnits(const std::wstring* names, int count)
{
    for (int i = 0; i < count; ++i)
        m_unit->insertItem(i, ToQString(names[i]));
}

void CGeodesyPageBase::LoadMethodAndUnit()
{
    const int method = m_profile.GetProfileInt(m_section, L"Method", 0);
    // A stored method outside 0 to 2, including the -1 saved when nothing was selected, leaves the
    // buttons as they are.
    if (QAbstractButton* button = m_methods->button(1002 + method); button != nullptr && method >= 0 && method <= 2)
        button->setChecked(true);
    int unit = m_profile.GetProfileInt(m_section, L"Unit", 1);
    // The check relies on the filled list: with five units, a stored 5 falls back to 1.
    if (unit < 0 || unit >= m_unit->count())
        unit = 1;
    m_unit->setCurrentIndex(unit);
    // Connected at the end of loading, and activated reports user choices only. A second call
    // would connect again and calculate twice per choice.
    connect(m_unit, qOverload<int>(&QComboBox::activated), this, [this]() { Calculate(); });
}

void CGeodesyPageBase::SaveMethodAndUnit()
{
    m_profile.WriteProfileInt(m_section, L"Method", GetMethod());
    m_profile.WriteProfileInt(m_section, L"Unit", m_unit->currentIndex());
}

QLineEdit* CGeodesyPageBase::MakeEdit(int id, bool readOnly)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(readOnly);
    return edit;
}
