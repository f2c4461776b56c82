#pragma once

#include "app/docapi/ToolDialogs.h"

class CAppDoc;
class QtDocUi;

// The tour tools' dialogs of dialogs/*: the time planner, the milestones,
// the point renaming, the course wizard, the Geo Calculator, the Garmin map
// tools and the OpenStreetMap XML wizard.
class QtToolDialogs : public IToolDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtToolDialogs(QtDocUi& ui) : m_ui(ui) {}

    // The document gives the geodesy method, the smoothing radius and the
    // elevation sources; without it the tools measure on the ellipsoid and
    // have no source.
    void SetDocument(CAppDoc* document) { m_document = document; }

    bool PromptTimePlanner(const MetaItem& item, TimePlannerAnswer& answer) override;
    bool PromptMilestones(const MetaItem& item, Wpts& created) override;
    bool PromptPointRenaming(const MetaItem* item, const ItemPointSelections* selection,
                             RenamingScheme& scheme) override;
    bool RunCourseWizard(const MetaItem& item) override;
    // Without owner: the calculator reads nothing from the project.
    bool ShowGeoCalculator() override;
    bool ShowGarminMapAnalysis(const std::wstring& mapPath, const std::wstring& typPath) override;
    bool ShowTypImageImporter() override;
    bool ShowTypPolygonOrder() override;
    bool RunOsmXmlWizard(const MetaItem& item) override;

private:
    QtDocUi& m_ui;
    CAppDoc* m_document = nullptr;
};
