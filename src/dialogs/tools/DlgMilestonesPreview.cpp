/*
 * Shows a list of points as a table and remembers the column widths from one run to the next. The
 * constructor builds the list and the button, OnInitDialog restores the widths and adds the rows,
 * and done stores the widths again. The points are held by reference and read in OnInitDialog, so
 * the caller's list must still exist at that time.
 */
#include "dialogs/tools/DlgMilestonesPreview.h"

#include "app/profile/Profile.h"
#include "controls/core/FormatText.h"
#include "controls/core/ListText.h"
#include "controls/core/TimeText.h"
#include "geo/base/TextHelpers.h"
#include "geo/model/Wpts.h"
#include "platform/qt/QtBridge.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const wchar_t* const Section = L"Appearance\\DlgMilestonesPreview";

} // namespace

CDlgMilestonesPreview::CDlgMilestonesPreview(QWidget* parent, const Wpts& points, const std::wstring& title,
                                             Profile& profile)
    : CResizableDialog(parent), m_points(points), m_profile(profile)
{
    setObjectName(QStringLiteral("MilestonesPreview"));
    setWindowTitle(title.empty() ? QStringLiteral("Milestones Preview") : ToQString(title));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1014"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformRowHeights(true);
    // Every column keeps the width it is given, the last one too.
    m_list->header()->setStretchLastSection(false);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("2"));
    close->setDefault(true);
    // Close goes through reject and so ends in done, where the widths are stored.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 1, 2);
    grid->addWidget(close, 1, 1);
    grid->setColumnStretch(0, 1);
    resize(760, 420);
}

CDlgMilestonesPreview::~CDlgMilestonesPreview() = default;

bool CDlgMilestonesPreview::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    EnableStateSaving(m_profile, Section, true);

    int widths[ColumnCount] = {100, 100, 100, 100, 100, 100, 100};
    // Each attempt parses into a separate array, so a failed one cannot leave half-read numbers
    // among the default widths.
    int read[ColumnCount];
    const std::wstring stored = ProfileGetString(m_profile, Section, L"HeaderPos", L"");
    // Widths are taken in order up to the first that does not read.
    for (int count = ColumnCount; count > 0; --count) {
        // The longest readable run wins. If the text holds five numbers, the attempts with 7 and 6
        // fail, the one with 5 succeeds, and the last two columns stay at 100.
        if (ParseIntList(stored, read, count)) {
            for (int i = 0; i < count; ++i)
                widths[i] = read[i];
            break;
        }
    }
    // The labels come first because they create the seven columns; a width set for a column that
    // does not exist yet would be ignored.
    m_list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Comment"),
                             QStringLiteral("Latitude"), QStringLiteral("Longitude"), QStringLiteral("Elevation [m]"),
                             QStringLiteral("Daytime")});
    for (int i = 3; i < ColumnCount; ++i)
        m_list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < ColumnCount; ++i)
        m_list->setColumnWidth(i, widths[i]);

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(m_points.size()));
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const Waypoint& point = *m_points[i];
        auto* row = new QTreeWidgetItem;
        std::wstring comment;
        FlattenLines(comment, point.comment);
        std::wstring time;
        // A point without a time keeps an empty cell, as does one without an elevation below, so
        // missing data is not mistaken for a zero.
        if (point.HasTime())
            FormatLocalTime(time, point.time);
        // Numbers start at 0: three points are listed as 0, 1 and 2.
        row->setText(0, QString::number(static_cast<qulonglong>(i)));
        row->setText(1, ToQString(point.name));
        row->setText(2, ToQString(comment));
        row->setText(3, ToQString(FormatText(L"%.8lf", point.lat)));
        row->setText(4, ToQString(FormatText(L"%.8lf", point.lon)));
        row->setText(5, point.HasElevation() ? ToQString(FormatText(L"%.1lf", point.elevation)) : QString());
        row->setText(6, ToQString(time));
        for (int c = 3; c < ColumnCount; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    // The rows were created without a parent; from here on the tree owns and deletes them.
    m_list->addTopLevelItems(rows);
    return true;
}

void CDlgMilestonesPreview::done(int result)
{
    // The flag limits the write to the first call, should done run again.
    if (!m_widthsSaved) {
        m_widthsSaved = true;
        int widths[ColumnCount];
        for (int i = 0; i < ColumnCount; ++i)
            widths[i] = m_list->columnWidth(i);
        std::wstring text;
        JoinIntList(text, widths, ColumnCount);
        ProfileWriteString(m_profile, Section, L"HeaderPos", text);
    }
    CResizableDialog::done(result);
}
