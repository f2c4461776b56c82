/*
 * Plays a drawing tool with just two pieces of state: whether a drawing is going on and how many
 * button releases came. Begin starts the drawing if beginResult allows it and Stop ends it; Finish
 * is only logged, so IsIdle stays false until Stop. The log belongs to the test.
 */
#pragma once

// A stencil that writes the calls of the drawing protocol into a log and
// answers as its fields say.

#include "mapview/core/MapStencil.h"
#include "garmintools/router/RouteOffer.h"

#include <QPainter>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

namespace kvtest {

class FakeStencil : public CMapStencil {
public:
    explicit FakeStencil(std::vector<std::string>* log) : m_log(log) {}
    // The log is written to even here, so it must outlive the stencil.
    ~FakeStencil() override { Log("destroyed"); }

    bool beginResult = true;
    bool buttonUpResult = true;
    bool removeResult = true;
    int cursor = 148;
    int points = 0;
    // Painted light green into the overlay; overlayResult is the answer.
    std::optional<QRect> overlayRect;
    bool overlayResult = true;
    // Painted blue onto the picture.
    std::optional<QRect> drawRect;

    void SetRoutingContext(std::unique_ptr<IPathProfile>, int, int) override { Log("routing"); }
    COLORREF GetColor() const override { return 0x0000FF; }
    bool DrawOverlay(QPainter* overlay, IMapServer*, bool*) override
    {
        // Without a rectangle the answer is false whatever overlayResult says; with one, the paint
        // is applied even when overlayResult is false.
        if (!overlayRect)
            return false;
        overlay->fillRect(*overlayRect, QColor(0x7F, 0xFF, 0x7F));
        return overlayResult;
    }
    bool Draw(QPainter* painter, IMapServer*, bool*) override
    {
        if (drawRect)
            painter->fillRect(*drawRect, QColor(0, 0, 0xFF));
        return true;
    }
    bool IsIdle() const override { return !m_drawing; }
    bool Begin(IMapServer*, const Point& p) override
    {
        Log("begin " + Where(p));
        // A refused begin leaves the stencil idle, even if it was drawing before.
        m_drawing = beginResult;
        return beginResult;
    }
    bool OnButtonUp(IMapServer*, const Point& p) override
    {
        Log("up " + Where(p));
        // Counted even when buttonUpResult is false; Begin does not set it back to 0.
        ++points;
        return buttonUpResult;
    }
    bool CanFinish() const override { return points >= 2; }
    bool RemoveLastPoint() override
    {
        Log("removeLast");
        // The count in points is not lowered, so after two releases CanFinish stays true despite a
        // removal.
        return removeResult;
    }
    void OnMouseMove(IMapServer*, const Point& p) override { Log("move " + Where(p)); }
    void Finish(int) override { Log("finish"); }
    void Stop() override
    {
        Log("stop");
        m_drawing = false;
    }
    bool GetStatusText(std::wstring* text) const override
    {
        *text = L"drawing";
        return true;
    }
    int GetCursor() const override { return cursor; }
    int GetCommandId() const override { return 33308; }

private:
    static std::string Where(const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void Log(const std::string& what)
    {
        // A null log is allowed and drops the messages.
        if (m_log)
            m_log->push_back(what);
    }

    std::vector<std::string>* m_log;
    bool m_drawing = false;
};

} // namespace kvtest
