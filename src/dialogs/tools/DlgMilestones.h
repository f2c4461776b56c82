#pragma once

#include "geo/model/MetaItem.h"
#include "geo/model/Wpts.h"
#include "tourtools/core/Milestones.h"

#include <QDialog>

#include <functional>

class Profile;
class QComboBox;
class QLineEdit;

// "Create Milestones": waypoints at equal distances along a route or track,
// named by a label pattern. OK leaves them in GetPoints for the caller;
// "&Preview" shows them. The fields are kept in "Appearance\DlgMilestones"
// on every close.
class CDlgMilestones : public QDialog {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 141;

    CDlgMilestones(QWidget* parent, const MetaItem& item, GeodesyMethod method, Profile& profile);
    ~CDlgMilestones() override;

    std::function<void(const Wpts& points)> showPreview;
    std::function<void()> showHelp;

    Wpts& GetPoints() { return m_points; }

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

    void OnDefault();
    void OnPreview();
    // Into the list; false after a field's message (or silently for an item
    // of another kind).
    bool MakeMilestones(Wpts& out);
    MilestoneFields GetFields() const;
    void SetFields(const MilestoneFields& fields);

private:
    MetaItem m_item;
    GeodesyMethod m_method;
    Profile& m_profile;
    Wpts m_points;
    bool m_initialised = false;
    bool m_saved = false;

    QLineEdit* m_distance = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_offset = nullptr;
    QLineEdit* m_length = nullptr;
    QComboBox* m_symbol = nullptr;
};
