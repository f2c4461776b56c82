/*
 * Builds four calculator pages into a tab widget and ties them to one profile. The stored index
 * picks the page shown first, and each later page change moves the focus to the page that appears.
 * Closing the sheet goes through done(), which saves before the dialog ends; the destructor saves
 * too, for a sheet destroyed without being closed, and m_saved lets only the first of them write.
 */
#include "dialogs/geocalc/GeoCalcPropSheet.h"

#include "app/profile/Profile.h"
#include "dialogs/geocalc/DlgConversion.h"
#include "dialogs/geocalc/DlgDatumConv.h"
#include "dialogs/geocalc/DlgDistance.h"
#include "dialogs/geocalc/DlgProjection.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr const wchar_t* kSection = L"Appearance\\GeoCalcPropSheet";
} // namespace

CGeoCalcPropSheet::CGeoCalcPropSheet(QWidget* owner, Profile& profile) : QDialog(owner), m_profile(profile)
{
    setObjectName(QStringLiteral("GeoCalcPropSheet"));
    setWindowTitle(QStringLiteral("Geo Calculations"));
    m_tab = new QTabWidget(this);
    m_pages[0] = new CDlgConversion(profile);
    m_pages[1] = new CDlgDistance(profile);
    m_pages[2] = new CDlgProjection(profile);
    m_pages[3] = new CDlgDatumConv(profile);
    // The array order is the tab order, so a tab index, the index given to GetPage and the stored
    // page index all mean the same page.
    for (CGeoCalcPage* page : m_pages)
        m_tab->addTab(page, page->GetCaption());
    const int start = m_profile.GetProfileInt(kSection, L"ActivePropPageIndex", 0);
    // A stored index outside 0 to 3, such as 7, opens the first page.
    m_tab->setCurrentIndex(start >= 0 && start < kPageCount ? start : 0);

    // Only a Cancel button: the calculators have nothing to apply.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    // Without this the button could become the dialog's default and take Enter for itself.
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The shown page's first field takes the typing.
    connect(m_tab, &QTabWidget::currentChanged, this, [this]() {
        if (QWidget* page = m_tab->currentWidget(); page != nullptr && isVisible())
            page->setFocus();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    layout->addWidget(buttons);
}

// The pages are children of the tab widget and are deleted only after this body, so they can still
// be saved here.
CGeoCalcPropSheet::~CGeoCalcPropSheet() { SaveState(); }

int CGeoCalcPropSheet::GetActiveIndex() const { return m_tab->currentIndex(); }

void CGeoCalcPropSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* page = m_tab->currentWidget(); page != nullptr)
        page->setFocus();
}

void CGeoCalcPropSheet::done(int result)
{
    SaveState();
    QDialog::done(result);
}

void CGeoCalcPropSheet::SaveState()
{
    if (m_saved)
        return;
    m_saved = true;
    for (CGeoCalcPage* page : m_pages)
        page->SaveState();
    m_profile.WriteProfileInt(kSection, L"ActivePropPageIndex", GetActiveIndex());
}

void CGeoCalcPropSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter anywhere presses the shown page's "&Calculate".
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The key is consumed even when no page is found, so QDialog never treats a plain Enter as
        // a press of its default button. The keypad flag is masked out in the test above because
        // the numeric keypad's Enter carries it.
        if (auto* page = qobject_cast<CGeoCalcPage*>(m_tab->currentWidget()); page != nullptr)
            page->Calculate();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
