/*
 * Brings the document in line with a new settings record: the differences are worked out first,
 * the record is stored, and each changed category then gets its rebuild, if it has one, and a view
 * update. Shortcuts are rebuilt from the stored record and handed to the user interface. A small
 * query words the missing-coverage message by the map switching setting.
 */
#include "app/doc/AppDoc.h"

#include "app/docapi/DocUi.h"

#include <vector>

void CAppDoc::ApplySettings(const AppSettings& settings)
{
    // What changed is found before the record is replaced; settings may be
    // the document's own record.
    const std::vector<HintCode> changed = ChangedSettingsCategories(m_settings, settings);
    const bool visualStylesChanged = m_settings.VisualStyles != settings.VisualStyles;
    if (visualStylesChanged)
        m_ui.SwitchVisualStyles(settings.VisualStyles);

    // Must come before the loop: ApplyShortcuts reads m_settings, not the argument, and would
    // otherwise install the old table.
    m_settings = settings;

    for (HintCode code : changed) {
        switch (code) {
        case HintCode::ElevationSources:
            RebuildElevationModels();
            break;
        case HintCode::RasterMaps:
            // The elevation sheets live in the raster map folder.
            ReloadTop50Model();
            break;
        case HintCode::ImportOptions:
            RegisterFilters();
            break;
        case HintCode::Shortcuts:
            ApplyShortcuts();
            break;
        default:
            break;
        }
        // Views are told of each changed category, also of those that need no rebuild here.
        UpdateAllViews(nullptr, code, nullptr);
    }
}

void CAppDoc::ApplyShortcuts()
{
    if (!m_settings.ShortcutsEnable)
        m_shortcuts.Clear();
    else if (m_settings.UsesBuiltInShortcuts())
        m_shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource);
    else
        m_shortcuts.Load(m_settings.ShortcutsV2);
    m_ui.ApplyShortcuts(m_shortcuts);
}

std::wstring CAppDoc::GetNoMapCoverageText() const
{
    if (m_settings.MapAutoSwitch)
        return L"Available maps don't cover the wanted position.";
    return L"Current map doesn't cover the wanted position.\nUnlock map to include all available maps.";
}
