#!/usr/bin/env python3
"""Writes docs/architecture.md from the tables of scripts/check_layers.py.

The page is the project's word on its layout: which folder holds what, which
folder may include which and why, and where new code goes. Its tables come
from the include check itself, so the page and the check cannot drift apart.

Usage: make_architecture_page.py [--check] [ROOT]
  without --check: writes ROOT/docs/architecture.md
  with --check:    exit 1 when the committed page differs from what this writes
"""

import difflib
import os
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

INTRO = """\
# Architecture: layers you can see in the folders

This page is made by `scripts/make_architecture_page.py` from the tables of `scripts/check_layers.py`,
the check that the test run starts with; edit the tables there and run the script again
(`python3 scripts/make_architecture_page.py`). A test fails while the page and the tables differ.

## One library per sub-folder
Each sub-folder of `src/<subsystem>/` is one static library named after its path (`src/app/doc/` →
`kv_app_doc`, alias `kv::app_doc`); `tests/` mirrors `src/` the same way, one test program per library
or per area. A header is included by its path from `src/` (`#include "app/doc/AppDoc.h"`). A folder too
small for a library of its own (a format with one file) may stay a file in its family's folder; a folder
never holds two layers. One class, or one knit group of classes, per file; a file past about 1,500 lines
is split.
"""

RULE = """\
## What may include what
A file may include its own folder, any folder of a lower layer, and a folder of its own layer only
where the table of edges below lists the pair. Lower layers never include higher ones: the map servers
of the drawing layer call the engines, never the reverse. Layers 1 to {plain} and every folder named
`core` are plain C++: no Qt header, so they build, test and fuzz fast. Windows reach the project only
through `app/docapi` and undoable commands, never by editing `ProjectContent` behind the document's back.
"""

PLACES = """\
## Where new code goes
- A reader or writer of a file format: a folder of its family under `filters/` (engines layer), plain
  C++, that includes `filters/core`; it refuses what is not a regular file before opening it and checks
  every position it reads. It gets a fuzz target in `tests/fuzz/` with a committed seed corpus in
  `tests/fuzz/corpus/<name>/`, and test data made by the tests or by a committed script.
- A map family: its files' reader is an engine library (plain C++, tested and fuzzed without Qt), its
  drawing and map server a library of the drawing layer above it (`raster/server`, `garmin/server`). The
  family registers itself with `MapServerRegistry` (`mapview/draw`: type id, settings section, "can open
  this path", "create from settings") through a `Register…MapFamily()` call that `app/shell` makes at
  start-up; what it offers beyond `IMapServer` (item information, map key, level lock, settings hints)
  it implements from `mapview/draw/MapServerCapabilities.h`. The windows name no family's server.
- A web service client: a folder under `services/` (engines layer), plain C++, whose requests run on the
  request base of `services/http` (its common options, reply limits and certificate file). Its tests
  talk to a server they start on 127.0.0.1 (`tests/services`); nothing reaches the network.
- An elevation source: one file in `services/elevation` (a `GeoElevServer`, `app/docapi/ElevationSource.h`;
  a web source is a web service client) and one row of the table in `ElevationSources.cpp`, with the
  settings key of its order word in `AppSettings::ElevSourceKeys`; the document asks the table's rows in
  the user's order. A place search source likewise: one file in `services/places` and one row in
  `PlaceSources.cpp`, from which the Geo Search pane and the Online Search page are laid out.
- A tile source: web map tiles are fetched by `services/tiles` from a server's address template and
  decoded by the picture decoder's tile worker (`platform/decoderclient/TileWorker.h`), never in the program; the
  tile servers the user picks from are listed in `raster/download`.
- An edit mode or tool of the map: one class in `mapview/widget/tools/` (the `CMapTool` interface:
  press, move, release, keys, cancel, feedback drawing, cursor, status text; each view makes its own
  tool of each mode, which keeps the state of its action) and one row in
  `mapview/widget/tools/MapToolTable.cpp` (the mode's id, the tool, the command that enters the mode
  and the drag in which that command stays checked; the tool set gives the tool the row's id, and
  `CMapView::RunModeCommand` and `CMapView::UpdateModeCommand` answer the command from the row, which
  the document's map view asks for every command its own table lacks). A mode of the document's map
  view alone (the boxes dragged to pick a download region or to copy coordinates or a snapshot, on
  `CBoxTool`) is a class in `ui/frame` and a row in `ui/frame/RouteMapToolTable.cpp`. What a tool
  draws while it works is a stencil (`mapview/core/MapStencil.h`).
- A dialog or window: `dialogs/`, `prefs/` or `help/`, built on `controls/qt` and the document
  interfaces of `app/docapi`. When the document opens it, it is one function of its feature's
  dialog interface in `app/docapi` (`ItemDialogs.h`, `ToolDialogs.h`, `MapDialogs.h`, ...; the
  interface's own body answers as if there were no dialog) and one function of that feature's
  class in `app/qt` (`QtItemDialogs`, ...), which includes only its feature's dialogs. A new
  feature's dialogs are a new interface, a new class in `app/qt` and one `DocDialogs::Provide` in
  `app/shell`; `IDocUi` keeps the general services (messages, prompts, progress) and gets no
  dialog.
- A menu command: its id in `app/commands/CommandIds.h`, its entry in the command table
  (`app/commands/CommandTable.cpp`), and one row (id, enabling or check rule, handler) in the table of
  the receiver that answers it, `CAppDoc::Commands()`, `CMainFrame::Commands()`, a view's or
  `CApp::Commands()`, each in a file of its own. A command on the active view's selection that more
  than one view offers is one row of `SelectionCommands()` (`app/doc/SelectionCommands.cpp`): its
  rule reads the selection each view gives through `IViewSelection`, its handler calls the document;
  what only the view can do (where Insert and Paste add, Select All, Copy CSV) is a hook of
  `IViewSelection` the view overrides, never a second row.
- Test doubles and fixtures for the tests of `src/<a>/<b>/`: `tests/support/<a>/<b>/`, in the layer
  of the folder they serve.

## How the rule is kept
`scripts/check_layers.py` reads every `#include "…"` of `src/` and `tests/`, maps both files to their
folder's layer, and fails on an edge the tables do not allow, on an include of the decoder's client from a
folder of the program that hands it no pictures, and on a Qt include in a plain-C++ folder.
It reads the links of every CMake file of `src/`, `tests/` and `bench/` (`target_link_libraries` and
the project's `kv_add_…` functions) and fails on a library linked from a target its table does not name.
{cmd_switch}
`scripts/test.sh` runs it with `--check`, which also fails on any difference between this page and what
the tables make of it, before anything is built, so a back-edge fails the run the day it is written.
Changing a table is a design decision and gets a commit of its own that says why.
"""


def layer_rows():
    rows = ["## The layers, bottom first", "",
            "| layer | folder | what it holds |", "| --- | --- | --- |"]
    for index, (name, folders) in enumerate(check_layers.LAYER_TABLE, 1):
        for position, folder in enumerate(folders):
            label = f"{index}. {name}" if position == 0 else ""
            text = check_layers.FOLDERS.get(folder, "")
            rows.append(f"| {label} | `{folder}` | {text} |")
    rows.append("")
    rows.append("A pattern `family/*` stands for every folder of that family without an entry of its own.")
    return rows


def edge_rows():
    rows = ["## Includes inside one layer", "",
            "| from | to | why |", "| --- | --- | --- |"]
    for reason, group in check_layers.EDGE_TABLE:
        for position, (source, target) in enumerate(group):
            rows.append(f"| `{source}` | `{target}` | {reason if position == 0 else '〃'} |")
    rows += ["", "## Folders only a few may include", "",
             "| folder | only from | why |", "| --- | --- | --- |"]
    for folder, allowed, reason in check_layers.ONLY_FROM_TABLE:
        names = ", ".join(f"`{name}`" for name in sorted(allowed))
        rows.append(f"| `{folder}` | {names} | {reason} |")
    rows += ["", "## Folders that hand pictures to the decoder's client", "",
             f"Pictures from outside reach the picture decoder through its client (`{check_layers.CLIENT}`) "
             "from these folders of the program only; another folder of `src/` that includes the client is a "
             "new way in for them and gets a row. Tests of any folder may include it.", "",
             "| folder | what it hands over |", "| --- | --- |"]
    for folder, reason in check_layers.PICTURE_CLIENT_TABLE:
        rows.append(f"| `{folder}` | {reason} |")
    rows += ["", "## Libraries only a few may link", "",
             "The CMake files of the folders named link these libraries only from the targets named.", "",
             "| libraries | in | only from | why |", "| --- | --- | --- | --- |"]
    for libraries, tops, allowed, reason in check_layers.LINK_ONLY_FROM_TABLE:
        names = ", ".join(f"`{name}`" for name in libraries)
        where = ", ".join(f"`{top}/`" for top in tops)
        targets = ", ".join(f"`{name}`" for name in sorted(allowed))
        rows.append(f"| {names} | {where} | {targets} | {reason} |")
    rows += ["", "## Includes the program never makes", "",
             "The layers would allow these; the program's code does not make them (its tests may).", "",
             "| from | to | why |", "| --- | --- | --- |"]
    for source, target, reason in check_layers.NEVER_TABLE:
        rows.append(f"| `{source}` | `{target}` | {reason} |")
    return rows


def test_rows():
    rows = ["## Tests outside the mirror", "",
            "| folder | counts as | |", "| --- | --- | --- |"]
    for folder, layer in sorted(check_layers.TEST_SUPPORT.items()):
        rows.append(f"| `tests/{folder}` | `{layer}` | test mains and shared test support |")
    reasons = {"app/doc": "the fuzz targets drive every reader of untrusted bytes up to the document: plain C++",
               "controls/core": "the fuzz targets of the HTML drawer's markup reader: plain C++",
               "platform/decoder": "the fuzz targets of the picture decoder's readers, as its tests: plain C++",
               "platform/decoderclient": "the fuzz target of the client's reader of the decoder's answers, as its "
                                         "tests: plain C++"}
    for folder, layer in sorted(check_layers.TEST_FOLDERS.items()):
        rows.append(f"| `tests/{folder}` | `{layer}` | {reasons.get(layer, 'plain C++')} |")
    return rows


def qt_reader_rows():
    rows = ["## Qt's image readers", "", textwrap.fill(check_layers.QT_READER_REASON, width=104,
                                                        break_on_hyphens=False), "",
            "| file | why it may |", "| --- | --- |"]
    for path, reason in check_layers.QT_READER_TABLE:
        rows.append(f"| `{path}` | {reason} |")
    return rows


def cmd_switch_rule():
    return textwrap.fill("It also fails on a command id as a `case` label in `src/`. " + check_layers.CMD_SWITCH_REASON,
                         width=104, break_on_hyphens=False)


def page():
    parts = [INTRO, "\n".join(layer_rows()) + "\n",
             RULE.format(plain=check_layers.PLAIN_LAYERS), "\n".join(edge_rows()) + "\n",
             "\n".join(test_rows()) + "\n", "\n".join(qt_reader_rows()) + "\n", PLACES.format(cmd_switch=cmd_switch_rule())]
    return "\n".join(parts)


def page_faults(root):
    """One line per difference between ROOT/docs/architecture.md and page(): none when they agree."""
    path = os.path.join(root, "docs", "architecture.md")
    rel = os.path.relpath(path, root)
    try:
        with open(path, encoding="utf-8", errors="replace", newline="") as handle:
            committed = handle.read()
    except OSError as error:
        return [f"{rel}: cannot be read ({error.strerror}): run scripts/make_architecture_page.py"]
    text = page()
    if committed == text:
        return []
    faults = []
    have, want = committed.splitlines(), text.splitlines()
    for tag, old_from, old_to, new_from, new_to in difflib.SequenceMatcher(None, have, want,
                                                                          autojunk=False).get_opcodes():
        if tag == "equal":
            continue
        line = old_from + 1
        if tag in ("replace", "delete"):
            faults += [f"{rel}:{line + i}: not made by the tables: {row}" for i, row in enumerate(have[old_from:old_to])]
        if tag in ("replace", "insert"):
            faults += [f"{rel}:{line}: missing, as the tables make it: {row}" for row in want[new_from:new_to]]
    if not faults:  # the same lines, other line ends
        faults.append(f"{rel}:1: differs in its line ends from what the tables make")
    faults.append(f"{rel}: is not what scripts/make_architecture_page.py makes of the tables of "
                  "scripts/check_layers.py: run it and commit the page")
    return faults


def main(argv):
    code, check, root = check_layers.parse_options(argv, __doc__, root_may_be_made=True)
    if code is not None:
        return code
    path = os.path.join(root, "docs", "architecture.md")
    text = page()
    if check:
        faults = page_faults(root)
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1 if faults else 0
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
