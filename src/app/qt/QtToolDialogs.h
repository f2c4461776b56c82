#pragma once

#include "app/docapi/ToolDialogs.h"

class QtDocUi;

// The tour tools' dialogs of dialogs/*: the Geo Calculator and the
// OpenStreetMap XML wizard; the others answer as if there were none.
class QtToolDialogs : public IToolDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtToolDialogs(QtDocUi& ui) : m_ui(ui) {}

    // Without owner: the calculator reads nothing from the project.
    bool ShowGeoCalculator() override;
    bool RunOsmXmlWizard(const MetaItem& item) override;

private:
    QtDocUi& m_ui;
};
