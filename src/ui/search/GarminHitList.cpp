/*
 * Shows a vector of hits owned elsewhere as a table through m_order, a list of hit indices whose
 * position is the row. Flush appends the indices of new hits, Refill starts over in arrival order,
 * and Sort only permutes the indices, so the hits themselves stay in place. Reads go from the row
 * to its hit through HitIndex and then to Text, which formats one cell on demand. When the hits
 * are cleared or replaced, Refill has to run before the rows are read again, because m_order still
 * holds the old indices.
 */
#include "ui/search/GarminHitList.h"

#include "geo/calc/CoordinateText.h"

#include <algorithm>
#include <numeric>

GarminHitList::GarminHitList(const std::vector<Hit>& hits, QObject* parent)
    : QAbstractTableModel(parent), m_hits(hits)
{
}

void GarminHitList::Flush()
{
    if (m_order.size() >= m_hits.size())
        return;
    const int first = static_cast<int>(m_order.size());
    // The last row is inclusive, hence the - 1: with 3 rows listed and 5 hits, rows 3 to 4 are
    // announced. Qt wants this call before m_order grows.
    beginInsertRows(QModelIndex(), first, static_cast<int>(m_hits.size()) - 1);
    for (std::size_t i = m_order.size(); i < m_hits.size(); ++i)
        m_order.push_back(i);
    endInsertRows();
}

void GarminHitList::Refill(const std::wstring& latFormat, const std::wstring& lonFormat)
{
    beginResetModel();
    m_latFormat = latFormat;
    m_lonFormat = lonFormat;
    m_order.resize(m_hits.size());
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    endResetModel();
}

void GarminHitList::Sort(const std::function<bool(std::size_t, std::size_t)>& less)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (selection, current row) still carry the old rows, so the old order is
    // kept to find the hit behind each.
    const std::vector<std::size_t> before = m_order;
    std::stable_sort(m_order.begin(), m_order.end(), less);
    // Where each hit's row went.
    std::vector<int> rowOfHit(m_hits.size(), -1);
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowOfHit[m_order[row]] = static_cast<int>(row);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    // Old row to hit to new row: if the order 0, 1, 2 becomes 2, 0, 1, rowOfHit is 1, 2, 0, and an
    // index on row 2 moves to row 0.
    for (const QModelIndex& index : persistent) {
        const auto row = static_cast<std::size_t>(index.row());
        moved.append(row < before.size() ? createIndex(rowOfHit[before[row]], index.column()) : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

long long GarminHitList::HitIndex(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_order.size() ? static_cast<long long>(m_order[row]) : -1;
}

int GarminHitList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children here; this keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int GarminHitList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString GarminHitList::Text(const Hit& hit, std::size_t index, int column) const
{
    switch (column) {
    case 0:
        // The number belongs to the hit, not to the row, so it moves along when the list is
        // sorted.
        return QString::number(index + 1);
    case 1:
        return QString::fromStdWString(hit.name);
    case 2:
        return QString::fromStdWString(hit.classText);
    case 3:
        return QString::fromStdWString(hit.typeText);
    case 4:
        // Kilometres whatever the unit system.
        return QString::asprintf("%.1f km", hit.distance / 1000.0);
    case 5:
        return QString::fromStdWString(FormatLatitude(hit.position.lat, hit.position.lon, m_latFormat));
    case 6:
        return QString::fromStdWString(FormatLongitude(hit.position.lat, hit.position.lon, m_lonFormat));
    default:
        return {};
    }
}

QVariant GarminHitList::data(const QModelIndex& index, int role) const
{
    const long long hit = index.isValid() ? HitIndex(index.row()) : -1;
    if (hit < 0)
        return {};
    const auto i = static_cast<std::size_t>(hit);
    switch (role) {
    case Qt::DisplayRole:
        return Text(m_hits[i], i, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == 5 || index.column() == 6)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case HitIndexRole:
        return static_cast<qulonglong>(i);
    default:
        return {};
    }
}

QVariant GarminHitList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    static const char* const headers[ColumnCount] = {"No", "Name", "Class", "Type", "Distance", "Latitude",
                                                     "Longitude"};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(headers[section]);
    if (role == Qt::TextAlignmentRole && (section == 5 || section == 6))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}
