#pragma once

#include "controls/qt/ResizableDialog.h"
#include "geo/model/MetaItem.h"

#include <functional>
#include <string>

class Profile;
class QPlainTextEdit;
class QPushButton;

// "Osm XML Wizard": the project's waypoints and tracks as an OpenStreetMap
// XML document in an editable view, with the conversion report below; the
// text can be copied or saved as an ".osm" file. "&Reset" converts again and
// drops the user's edits.
class CDlgOsmXmlWizard : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 273;

    // The item to convert (the project; anything else only gives a report)
    // and the profile that keeps the placement and the export folder.
    CDlgOsmXmlWizard(QWidget* parent, const MetaItem& item, Profile& profile);

    // What the dialog asks of the program; each is set to the program's own
    // service by the constructor and may be replaced before the dialog runs.
    std::function<bool(const std::wstring& text)> copyText;   // to the clipboard
    std::function<std::wstring()> promptSavePath;             // empty: cancelled
    std::function<void()> showHelp;                           // the "?" button

    void Reset();
    void Copy();
    void Save();

    QPlainTextEdit* GetDocumentView() const { return m_document; }
    QPlainTextEdit* GetReportView() const { return m_report; }

protected:
    bool OnInitDialog() override;

private:
    MetaItem m_item;
    Profile& m_profile;
    QPlainTextEdit* m_document;
    QPlainTextEdit* m_report;
};
