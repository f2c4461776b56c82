#pragma once

#include "app/docapi/RenamingScheme.h"
#include "geo/model/MetaItem.h"

#include <QDialog>

#include <functional>

class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Wpts;

// "Point Renaming": patterns for new names and comments, a symbol, a start
// index and a prefix per kind of point, for the points below one item or
// those of a selection. OK hands the scheme to the caller; "&Preview" shows
// the new names without changing anything. The fields are kept in
// "Appearance\DlgPointRenaming" as last taken (OK, Preview, a "Change" box).
class CDlgPointRenaming : public QDialog {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 219;

    // For the points below the item.
    CDlgPointRenaming(QWidget* parent, const MetaItem& item, Profile& profile);
    // For the selected points.
    CDlgPointRenaming(QWidget* parent, const ItemPointSelections& selection, Profile& profile);
    ~CDlgPointRenaming() override;

    std::function<void(const Wpts& points)> showPreview;
    std::function<void()> showHelp;

    const RenamingScheme& GetScheme() const { return m_scheme; }

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

    void OnDefault();
    void OnPreview();
    void UpdateControls();
    bool ReadScheme(RenamingScheme& scheme);

    QLineEdit* GetNameEdit() const { return m_name; }
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetPreviewButton() const { return m_preview; }

private:
    void CreateControls();
    // The members from the controls.
    void TakeValues();
    void ShowValues();

    MetaItem m_item;
    ItemPointSelections m_selection;
    Profile& m_profile;
    RenamingScheme m_scheme;
    bool m_initialised = false;
    bool m_saved = false;

    // The fields as last taken.
    std::wstring m_namePattern;
    std::wstring m_commentPattern;
    int m_symbolIndex = 0;
    std::wstring m_offset;
    std::wstring m_prefixWpt;
    std::wstring m_prefixRpt;
    std::wstring m_prefixTpt;
    int m_changeName = 1;
    int m_changeComment = 0;
    int m_changeSymbol = 0;

    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QComboBox* m_symbol = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_wptPrefix = nullptr;
    QLineEdit* m_rptPrefix = nullptr;
    QLineEdit* m_tptPrefix = nullptr;
    QCheckBox* m_changeNameBox = nullptr;
    QCheckBox* m_changeCommentBox = nullptr;
    QCheckBox* m_changeSymbolBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_preview = nullptr;
};
