#pragma once

#include "ui/charts/WayChartPane.h"
#include "ui/core/GraphTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QToolButton;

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
class CDlgDiagrams : public CWayChartPane {
    Q_OBJECT

public:
    static constexpr int PanelCount = 4;
    static constexpr std::size_t MaxComparisons = 3;
    static constexpr const wchar_t* Section = L"Appearance\\DlgDiagrams";
    static constexpr const wchar_t* GraphTypesKey = L"GraphTypes";
    static constexpr COLORREF WayColour = 0x0000FF;

    explicit CDlgDiagrams(CAppDoc& document, QWidget* parent = nullptr);
    // Stores the four choices in the profile.
    ~CDlgDiagrams() override;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    void OnInitialUpdate() override;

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
    bool IsPending() const { return IsStatisticsPending(); }
    // Waits for the statistics under way and shows the diagrams.
    void WaitForDiagrams() { WaitForStatistics(); }
    void ShowCursor(std::size_t row, bool scrollIntoView) override;
    // What the item picker of "+" does on OK: appends the item to the
    // comparisons (a fourth pushes out the oldest) and rebuilds.
    void AddComparison(const MetaItem& item);
    const std::vector<MetaItem>& GetComparisons() const { return m_comparisons; }

    // Printing, called by the printing host as for the elevation pane.
    bool CanPrint() const;
    void Print(QPainter& painter, const QRect& target);

    CElevationCtrl* GetChart(int panel) const { return m_panels[static_cast<std::size_t>(panel)].chart; }
    CRangeSlider* GetPanelSlider(int panel) const { return m_panels[static_cast<std::size_t>(panel)].slider; }
    QComboBox* GetGraphList(int panel) const { return m_panels[static_cast<std::size_t>(panel)].list; }
    QToolButton* GetAddButton() const { return m_addButton; }
    int GetShownPanelCount() const { return m_shownPanels; }

signals:
    // The diagrams of the shown ways (or the empty panels without one) are complete.
    void diagramsShown();

private:
    // BuildDiagrams now, or when the pane is shown.
    void Rebuild(bool keepCursor, bool keepComparisons);
    void BuildStale() override { BuildDiagrams(false, true); }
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
    void TakeStatistics(std::uint64_t ticket, bool wait) override;
    void FillLists();
    void OnListChanged();
    void OnSliderChanged() override;
    // The curves of a table: 0 the shown way's, n the nth comparison's.
    void AddWayCurves(std::size_t table, WayStatistics& statistics, const MetaItem& item, COLORREF colour);
    void AddHistogram(Panel& panel, int series, WayStatistics& statistics, int type);
    bool ShowsOrHolds(const MetaItem& item) const;
    bool HitsByRemoval(const MetaItem& target, const CUpdateHint& hint) const;
    void HideCursors() override;
    // Gives the shown charts the widest left label column of them all.
    void AlignPanels();

    std::array<Panel, PanelCount> m_panels;
    QToolButton* m_addButton = nullptr;
    QWidget* m_panelArea = nullptr;
    bool m_aligning = false;
    int m_shownPanels = 0;
    const GraphTypeTable* m_table = nullptr;
    std::vector<MetaItem> m_comparisons;
    std::vector<WayStatistics> m_comparisonStatistics; // of the shown diagrams
    struct RelativeTimes;
    // The "relative" curves found with the statistics on the pane's thread;
    // held from their arrival until the curves are made.
    std::shared_ptr<RelativeTimes> m_relativeTimes;
    struct PanelCurves;
    // The curves' points made with the statistics on the pane's thread;
    // held from their arrival until the charts take them.
    std::shared_ptr<PanelCurves> m_curves;
};
