#pragma once

#include "garmintools/search/GarminSearchMatcher.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

// The rows of the Garmin map search page's hit list: one per hit, in an
// order of their own (row -> hit index), the texts made only when the view
// asks for them. Hits join the list in groups (Flush), so a search with
// thousands of hits costs the list little more than keeping them.
class GarminHitList : public QAbstractTableModel {
    Q_OBJECT

public:
    using Hit = GarminSearchMatcher::Hit;
    static constexpr int ColumnCount = 7;
    // The role of a row's hit index (arrival number - 1).
    static constexpr int HitIndexRole = Qt::UserRole;

    // The hits must outlive the list.
    explicit GarminHitList(const std::vector<Hit>& hits, QObject* parent = nullptr);

    // Rows for every hit not yet listed, at the end.
    void Flush();
    // One row per hit, in arrival order, with the coordinate templates.
    void Refill(const std::wstring& latFormat, const std::wstring& lonFormat);
    // Reorders the rows stably by less(hit index a, hit index b); selections
    // and the current row follow their hits.
    void Sort(const std::function<bool(std::size_t, std::size_t)>& less);
    // The hit index of a row; -1 out of range.
    long long HitIndex(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString Text(const Hit& hit, std::size_t index, int column) const;

    const std::vector<Hit>& m_hits;
    std::vector<std::size_t> m_order;
    std::wstring m_latFormat;
    std::wstring m_lonFormat;
};
