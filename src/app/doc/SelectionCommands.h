#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/doc/ViewSelection.h"

class CAppDoc;

// The Edit, Project and Device commands that act on a view's selection
// (and Arrange Fields of the views with columns), answered once for
// whichever view asks: one row per command with its rule over the view's
// selection and its handler on the document, or on the view's hook where
// only the view can do it (IViewSelection). A view asks these after its own
// commands, so a command it answers itself never reaches them.
struct SelectionCommandContext {
    CAppDoc& document;
    const IViewSelection& view;
    // Read once per question: the rules compare them.
    SelectionKinds kinds;
    ViewBusy busy = ViewBusy::Free;
    // The view a command runs on; null while only its menu state is asked.
    IViewSelection* running = nullptr;
};

const CommandHandlers<SelectionCommandContext>& SelectionCommands();

// The menu state of a shared command as the view's selection gives it;
// false when the view does not answer the command.
bool UpdateSelectionCommand(CAppDoc& document, const IViewSelection& view, unsigned id, DocCommandState& state);
// Runs a shared command on the view's selection when its rule holds; false
// when the view does not answer the command (a disabled one counts as answered).
bool RunSelectionCommand(CAppDoc& document, IViewSelection& view, unsigned id);
