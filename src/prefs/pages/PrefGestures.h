#pragma once

#include "app/gestures/GestureSet.h"
#include "prefs/pages/PrefBindingsPage.h"

class QListWidget;

// "Mouse Gestures": which gestures trigger which menu command; add, delete,
// re-assign and test gestures, load and save gesture sets ("*.kvg"), the
// built-in set. Trains its set only when it changed.
class CPrefGestures : public CPrefBindingsPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 156;
    static constexpr int kItemHeight = 25;
    static constexpr int kTrainingEpochs = 100;

    CPrefGestures(AppSettings& copy, Profile* profile);
    ~CPrefGestures() override;

    GestureSet& GetGestureSet() { return m_gestures; }
    QListWidget* GetGestures() const { return m_gestureList; }
    QListWidget* GetOverview() const { return m_overview; }
    // The set changed since it was last trained.
    bool IsDirty() const { return m_dirty; }

protected:
    void CreateControls() override;
    void RefreshCommand() override;
    void RebuildOverview() override;

private:
    void OnAdd();
    void OnDelete();
    void OnReassign();
    void OnTest();
    void OnDeleteAll();
    // A set read in is trained; one saved is trained first when it changed.
    bool TakeSet(const ByteString& bytes) override;
    void SaveSet(ByteString& bytes) override;
    void Retrain();
    // The selected rows of the command's gestures, last first; false after
    // the message when there are rows but none selected.
    bool SelectedRows(QList<int>& rows);

    bool m_dirty = false;
    GestureSet m_gestures{16};
    QListWidget* m_gestureList = nullptr;
    QListWidget* m_overview = nullptr;
};
