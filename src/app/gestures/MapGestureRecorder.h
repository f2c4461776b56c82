#pragma once

#include "app/commands/MenuCommandCatalog.h"
#include "app/gestures/GestureSet.h"
#include "platform/core/Geometry.h"

#include <string>
#include <vector>

// The map view's recorder of right-button gestures: the view feeds it the
// points of a drag and at the end asks for the command of the recognised
// gesture. The view loads the set from the settings value "GesturesV2".
class MapGestureRecorder {
public:
    MapGestureRecorder();

    // Starts a new trail at the point; returns the point count (1).
    std::size_t Begin(Point point);
    // Appends the point while recording, unless it lies within 3 pixels of
    // the last one on both axes.
    void AddPoint(Point point);
    // The recognised command id, or GestureSet's codes below 0 (kNotRecognised
    // also when not recording or for a trail without length). Ends the
    // recording in every case.
    int32_t Recognise();
    void Clear();
    bool IsRecording() const { return m_recording; }
    const std::vector<Point>& GetTrail() const { return m_trail; }

    // The command's full menu path ("View - Zoom In"); false when the menu has none.
    bool GetCommandName(int32_t command, std::wstring& text) const;

    GestureSet& GetGestureSet() { return m_gestures; }

private:
    bool m_recording = false;
    GestureSet m_gestures{16};
    MenuCommandCatalog m_catalog{1, L" - "};
    std::vector<Point> m_trail;
};
