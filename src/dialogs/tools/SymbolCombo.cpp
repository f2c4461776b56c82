/*
 * Rebuilds a combo box from the device symbol table, one row per symbol after "Default", so row
 * and symbol index differ by one.
 */
#include "dialogs/tools/SymbolCombo.h"

#include "devices/tables/GarminTables.h"
#include "dialogs/items/DlgWptEdit.h"
#include "platform/qt/QtBridge.h"

#include <QComboBox>

void FillSymbolCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(QStringLiteral("Default"), -1);
    const std::vector<QIcon>& icons = CDlgWptEdit::SymbolIcons();
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        const QString name = ToQString(GarminSymbolTable::GetDisplayName(i));
        // A symbol beyond the end of the picture list still gets its row, without an icon.
        if (static_cast<std::size_t>(i) < icons.size())
            combo->addItem(icons[static_cast<std::size_t>(i)], name, i);
        else
            combo->addItem(name, i);
    }
}
