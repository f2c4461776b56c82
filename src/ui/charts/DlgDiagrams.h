#pragma once

#include "app/core/ExView.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaItem.h"
#include "platform/core/Colour.h"
#include "ui/core/GraphTypes.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAppDoc;
class CElevationCtrl;
class CRangeSlider;
class QComboBox;
class QPainter;
class QToolButton;
class CPaneStatisticsJob;

// The pane "Diagrams": up to four quantities of the selected route, track or
// track segment over its distance, one chart per panel, stacked on one
// distance axis (elevation, gradient, speeds and paces, times, heart rate,
// cadence, power, temperature, zone histograms). Up to three other routes or
// tracks can be added as comparison curves. A click moves one cursor through
// all charts, writes the values there and asks the other views to show the
// point. The choices are kept in "Appearance\DlgDiagrams", "GraphTypes".
//
// When the shown way or a compared one has BackgroundMinimum points or more,
// the statistics are computed on a thread of the pane (from copies of the
// points' values): the panels stay empty until they arrive, then show the
// curves and diagramsShown is emitted. Statistics for ways or versions no
// longer shown are dropped; printing waits for them.
//
// A document listener: the main frame registers it with CAppDoc::AddListener.
class CDlgDiagrams : public QWidget, public CExView {
    Q_OBJECT

public:
    static constexpr int PanelCount = 4;
    static constexpr std::size_t MaxComparisons = 3;
    static constexpr const wchar_t* Section = L"Appearance\\DlgDiagrams";
    static constexpr const wchar_t* GraphTypesKey = L"GraphTypes";
    static constexpr COLORREF WayColour = 0x0000FF;
    static constexpr COLORREF ZeroLineColour = 0x808080;
    // Ways with at least this many points are computed on the pane's thread.
    static constexpr std::size_t BackgroundMinimum = 20'000;

    explicit CDlgDiagrams(CAppDoc& document, QWidget* parent = nullptr);
    // Stores the four choices in the profile.
    ~CDlgDiagrams() override;
    CDlgDiagrams(const CDlgDiagrams&) = delete;
    CDlgDiagrams& operator=(const CDlgDiagrams&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    void OnInitialUpdate() override;
    // The size a new docking pane opens with.
    QSize sizeHint() const override { return QSize(600, 320); }

    // The colour of comparison n (1, 2, 3): red, green, blue by n mod 3.
    static COLORREF ComparisonColour(std::size_t n);
    // "ELEVATION,CUR_SPEED_2,NONE,HISTOGRAM_BPM" and back; false (all
    // panels NONE) when any identifier is unknown or there are not four.
    static std::wstring JoinGraphTypes(const std::array<int, PanelCount>& types);
    static bool ParseGraphTypes(const std::wstring& text, std::array<int, PanelCount>& types);

    // The graph type of a panel: 0 when nothing is chosen.
    int GetGraphType(int panel) const;
    // Chooses a graph type as the list box would: lays out and rebuilds.
    void SetGraphType(int panel, int number);
    void SaveGraphTypes();

    void SelectUnitTable();
    void LayoutPanels();
    void BuildDiagrams(bool keepCursor, bool keepComparisons);
    // True while statistics are computed on the pane's thread.
    bool IsPending() const;
    // Waits for the statistics under way and shows the diagrams.
    void WaitForDiagrams();
    // Another limit for computing on the pane's thread (BackgroundMinimum by default).
    void SetBackgroundMinimum(std::size_t points) { m_backgroundMinimum = points; }
    void ShowCursor(std::size_t row, bool scrollIntoView);
    // What the item picker of "+" does on OK: appends the item to the
    // comparisons (a fourth pushes out the oldest) and rebuilds.
    void AddComparison(const MetaItem& item);
    const std::vector<MetaItem>& GetComparisons() const { return m_comparisons; }

    // Printing, called by the printing host as for the elevation pane.
    void SetPrintOptions(bool preserveRange, bool preserveAspectRatio);
    bool CanPrint() const;
    int PreparePrinting() const { return 1; }
    void Print(QPainter& painter, const QRect& target);
    void EndPrinting() {}

    const MetaItem& GetShownWay() const { return m_way; }
    CElevationCtrl* GetChart(int panel) const { return m_panels[static_cast<std::size_t>(panel)].chart; }
    CRangeSlider* GetPanelSlider(int panel) const { return m_panels[static_cast<std::size_t>(panel)].slider; }
    QComboBox* GetGraphList(int panel) const { return m_panels[static_cast<std::size_t>(panel)].list; }
    CRangeSlider* GetDistanceSlider() const { return m_distanceSlider; }
    QToolButton* GetAddButton() const { return m_addButton; }
    int GetShownPanelCount() const { return m_shownPanels; }
    WayStatistics& GetStatistics() { return m_statistics; }

signals:
    // The diagrams of the shown ways (or the empty panels without one) are complete.
    void diagramsShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // BuildDiagrams now, or when the pane is shown.
    void Rebuild(bool keepCursor, bool keepComparisons);
    struct Panel {
        QComboBox* list = nullptr;
        CElevationCtrl* chart = nullptr;
        CRangeSlider* slider = nullptr;
        QWidget* row = nullptr;
        bool symmetric = false;
    };

    // The quantities the chosen graphs show of every way.
    std::vector<WayQuantity> GetShownQuantities() const;
    // Fills the panels from the computed statistics.
    void ShowDiagrams(std::ptrdiff_t cursorRow);
    // Scales and sliders of the panels as they are filled now.
    void FinishDiagrams(std::ptrdiff_t cursorRow);
    // Takes the statistics the pane's thread computed and shows them.
    void TakeStatistics(std::uint64_t ticket, bool wait);
    void FillLists();
    void OnListChanged();
    void OnSliderChanged();
    void OnChartNotify(int code, double x, double y);
    // The curves of a table: 0 the shown way's, n the nth comparison's.
    void AddWayCurves(std::size_t table, WayStatistics& statistics, const MetaItem& item, COLORREF colour);
    void AddHistogram(Panel& panel, int series, WayStatistics& statistics, int type);
    bool ShowsOrHolds(const MetaItem& item) const;
    bool HitsByRemoval(const MetaItem& target, const CUpdateHint& hint) const;
    void HideCursors();
    // Gives the shown charts the widest left label column of them all.
    void AlignPanels();

    CAppDoc& m_document;
    std::array<Panel, PanelCount> m_panels;
    CRangeSlider* m_distanceSlider = nullptr;
    QToolButton* m_addButton = nullptr;
    QWidget* m_panelArea = nullptr;
    MetaItem m_way;
    WayStatistics m_statistics;
    bool m_stale = false; // hints came while hidden: build when shown
    bool m_ignoreSliders = false;
    bool m_aligning = false;
    bool m_preserveRange = false;
    bool m_preserveAspectRatio = false;
    int m_shownPanels = 0;
    const GraphTypeTable* m_table = nullptr;
    std::vector<MetaItem> m_comparisons;
    std::vector<WayStatistics> m_comparisonStatistics; // of the shown diagrams
    std::size_t m_backgroundMinimum = BackgroundMinimum;
    std::unique_ptr<CPaneStatisticsJob> m_job; // the statistics under way on the pane's thread
    struct RelativeTimes;
    // The "relative" curves found with the statistics on the pane's thread;
    // held from their arrival until the curves are made.
    std::shared_ptr<RelativeTimes> m_relativeTimes;
    struct PanelCurves;
    // The curves' points made with the statistics on the pane's thread;
    // held from their arrival until the charts take them.
    std::shared_ptr<PanelCurves> m_curves;
};
