#pragma once

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CUpDownListBox;
class QComboBox;
class QPushButton;

// "Arrange Fields": the user chooses which columns a list shows and in which
// order. The caller gives the catalogue of fields (ids and display names,
// offered in that order), a default order and the current order; after OK it
// reads the chosen order with GetFieldOrder. A field may be chosen more than
// once; an empty choice is accepted. Ids the catalogue lacks are dropped.
//
//   CDlgHdrSetup dlg(parent, ids, names, defaults, current);
//   if (dlg.exec() == QDialog::Accepted) { n = dlg.GetFieldOrder(nullptr, 0); ... }
class CDlgHdrSetup : public QDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 259;

    CDlgHdrSetup(QWidget* parent, std::vector<std::int32_t> fieldIds, std::vector<std::wstring> fieldNames,
                 std::vector<std::int32_t> defaultOrder, std::vector<std::int32_t> currentOrder);
    ~CDlgHdrSetup() override;

    // With no target or a capacity of 0: the number of ids of the result.
    // Otherwise copies at most capacity ids and returns how many it copied.
    std::size_t GetFieldOrder(std::int32_t* target, std::size_t capacity) const;
    const std::vector<std::int32_t>& GetResultOrder() const { return m_result; }

    // Enables the buttons by the selections of the list and the drop-down list.
    void UpdateButtons();

    CUpDownListBox* GetList() const { return m_list; }
    QComboBox* GetFieldCombo() const { return m_combo; }
    QPushButton* GetAddButton() const { return m_add; }
    QPushButton* GetRemoveButton() const { return m_remove; }
    QPushButton* GetUpButton() const { return m_up; }
    QPushButton* GetDownButton() const { return m_down; }
    QPushButton* GetDefaultButton() const { return m_default; }
    QPushButton* GetAllButton() const { return m_all; }

    // The ids of the list's rows, top to bottom.
    std::vector<std::int32_t> GetListedIds() const;

    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnDefault();
    void OnAll();
    void accept() override;

private:
    // The catalogue index of an id; -1 when it has none.
    int FindField(std::int32_t id) const;
    void AddRow(int position, int field);
    void FillList(const std::vector<std::int32_t>& ids);

    std::vector<std::int32_t> m_ids;
    std::vector<std::wstring> m_names;
    std::vector<std::int32_t> m_defaultOrder;
    std::vector<std::int32_t> m_result;

    QComboBox* m_combo = nullptr;
    CUpDownListBox* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_all = nullptr;
};
