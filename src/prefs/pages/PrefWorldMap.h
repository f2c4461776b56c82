#pragma once

#include "app/settings/WorldProjection.h"
#include "prefs/sheet/PrefPage.h"

class CProjectionGroup;
class CWorldMapCtrl;

// "World Map": the projections of the main map view and of the overview
// window, each tested with PROJ and shown in a small world map, with buttons
// that swap or copy the two.
class CPrefWorldMap : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 166;

    explicit CPrefWorldMap(AppSettings& copy);
    ~CPrefWorldMap() override;

    bool OnKillActive() override;
    void OnOK() override;

    // Checks the projection of the group (0 main view, 1 overview) as its
    // fields show it and shows it in the preview; false after the message.
    bool TestProjection(int which);
    // "&Switch", "Copy &up" (the overview into the main view) and
    // "Copy &down"; the preview stays as it is.
    void SwitchProjections();
    void CopyUp();
    void CopyDown();

    CWorldMapCtrl* GetPreview() const { return m_preview; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    // Moves both groups' fields into the records; false after the number
    // message when a range field holds no number.
    bool ReadGroups();
    bool ReadGroup(int which);
    void ShowGroups();
    void ChoosePreset(int which, int index);

    WorldProjection m_projections[2]; // main view, overview
    CProjectionGroup* m_groups[2] = {};
    CWorldMapCtrl* m_preview = nullptr;
};
