#pragma once

#include "app/commands/MenuCommandCatalog.h"
#include "app/gestures/GestureSet.h"
#include "prefs/sheet/PrefPage.h"

class Profile;
class QCheckBox;
class QComboBox;
class QListWidget;

// "Mouse Gestures": which gestures trigger which menu command; add, delete,
// re-assign and test gestures, load and save gesture sets ("*.kvg"), the
// built-in set. Edits a set of its own, trains it only when it changed, and
// writes it into the copy on OK.
class CPrefGestures : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 156;
    static constexpr int kItemHeight = 25;
    static constexpr int kTrainingEpochs = 100;

    CPrefGestures(AppSettings& copy, Profile* profile);
    ~CPrefGestures() override;

    void OnOK() override;

    GestureSet& GetGestureSet() { return m_gestures; }
    bool IsDirty() const { return m_dirty; }
    QComboBox* GetCommands() const { return m_commands; }
    QListWidget* GetGestures() const { return m_gestureList; }
    QListWidget* GetOverview() const { return m_overview; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    int SelectedCommand() const;
    void RefreshCommandGestures();
    void RebuildOverview();
    void OnSelChangeOverview();
    void OnAdd();
    void OnDelete();
    void OnReassign();
    void OnTest();
    void OnDeleteAll();
    void OnLoad();
    void OnSave();
    void OnDefault();
    void Retrain();
    // The selected rows of the command's gestures, last first; false after
    // the message when there are rows but none selected.
    bool SelectedRows(QList<int>& rows);

    Profile* m_profile;
    bool m_dirty = false;
    GestureSet m_gestures{16};
    MenuCommandCatalog m_catalog;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_commands = nullptr;
    QListWidget* m_gestureList = nullptr;
    QListWidget* m_overview = nullptr;
};
