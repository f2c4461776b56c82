#pragma once

#include "controls/qt/ResizableDialog.h"
#include "geo/calc/Units.h"

#include <array>
#include <functional>
#include <string>

class Profile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Waypoint;

// The properties of a point: a waypoint, a route or track point, or what
// several selected points have in common. The dialog edits the caller's
// record: on OK it writes the accepted values into it and tells which fields
// changed; the caller turns that into one undoable command.
//
// The allowed fields are PointField bits; the other fields are shown greyed
// and keep their values. With MultiEdit a check box beside every allowed
// field chooses whether that field is written at all.
class CDlgWptEdit : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 140;

    static constexpr unsigned MultiEdit = 0x8000;
    // What OK reports for an edit of one point that changed anything.
    static constexpr unsigned AllFields = 0xFFF;
    static constexpr int FieldCount = 11;

    // The title replaces "Edit Waypoint" when not empty; the templates are
    // the user's coordinate templates; system is 0 metric or 1 imperial. The
    // profile keeps the dialog's placement and may be null.
    CDlgWptEdit(QWidget* parent, const std::wstring& title, Waypoint& record, const std::wstring& latFormat,
                const std::wstring& lonFormat, int system, unsigned allowed, Profile* profile);
    ~CDlgWptEdit() override;

    // After OK: AllFields or 0 for one point; MultiEdit plus the ticked
    // fields' bits for several.
    unsigned GetChangedFields() const { return m_changed; }

    // The control of the field of row i (in PointField order), its check box
    // and its label (null for the name).
    QWidget* GetFieldControl(int row) const { return m_controls[static_cast<std::size_t>(row)]; }
    QCheckBox* GetCheckBox(int row) const { return m_checks[static_cast<std::size_t>(row)]; }
    QLabel* GetFieldLabel(int row) const { return m_labels[static_cast<std::size_t>(row)]; }
    QComboBox* GetSymbolList() const { return m_symbol; }
    QComboBox* GetDisplayModeList() const { return m_displayMode; }
    QPushButton* GetGeoCalculatorButton() const { return m_geoCalc; }
    // What "&Geo Calculator" runs (a modal window of its own; nothing flows
    // back into this dialog). Without it the button stays disabled.
    void SetGeoCalculator(std::function<void()> open);

    void accept() override;

    // The symbol pictures of the symbol list, one per symbol table entry,
    // with the strip's magenta as transparency; made once.
    static const std::vector<QIcon>& SymbolIcons();

protected:
    bool OnInitDialog() override;

private:
    void CreateControls();
    void Fill();
    void UpdateEnabledStates();
    // Reads the enabled field of a row into the point; false after the
    // field's message.
    bool ReadField(int row, Waypoint& point);
    bool Refuse(int row, const std::wstring& message);
    std::wstring Text(int row) const;

    std::wstring m_title;
    Waypoint& m_record;
    std::wstring m_latFormat;
    std::wstring m_lonFormat;
    unsigned m_allowed = 0;
    bool m_multi = false;
    UnitSystem m_units;
    Profile* m_profile = nullptr;
    unsigned m_changed = 0;
    // The texts the fields were filled with: an untouched field keeps the
    // record's exact value instead of its rounded text.
    std::array<std::wstring, FieldCount> m_shown;

    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLineEdit* m_position = nullptr;
    QLineEdit* m_elevation = nullptr;
    QComboBox* m_symbol = nullptr;
    QComboBox* m_displayMode = nullptr;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_heartRate = nullptr;
    QLineEdit* m_cadence = nullptr;
    QLineEdit* m_power = nullptr;
    QLineEdit* m_temperature = nullptr;
    QPushButton* m_geoCalc = nullptr;
    std::function<void()> m_openGeoCalculator;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::array<QWidget*, FieldCount> m_controls{};
    std::array<QCheckBox*, FieldCount> m_checks{};
    std::array<QLabel*, FieldCount> m_labels{};
};
