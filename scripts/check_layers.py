#!/usr/bin/env python3
"""Checks that every #include "..." in src/ and tests/ follows the layers.

Each file belongs to the folder it lies in (tests/<folder> mirrors
src/<folder>); an include must name a folder of a lower layer, the same
folder, or a same-layer folder that EDGES allows, and never a folder of
ONLY_FROM from outside its list, and, outside the tests, never a pair of
NEVER nor the picture decoder's client (CLIENT) from a folder that
PICTURE_CLIENT_TABLE does not name. A folder whose files must
build without Qt may not include a Qt header. No file of src/ answers a
command id in a switch (CMD_SWITCH_REASON), and none hands bytes to Qt's
image readers but the files QT_READER_TABLE names (QT_READER_REASON). In
the CMake files, only the targets LINK_ONLY_FROM_TABLE names link its
libraries.

With --check it also holds the tree's docs/architecture.md to the page that
scripts/make_architecture_page.py makes of these tables: a row removed, changed
or added there is a fault like a wrong include.

Usage: check_layers.py [--check] [ROOT]
                                  exit 0 when the tree follows the rule,
                                  1 with one line per fault, file:line first,
                                  2 for an unknown option or a ROOT that is no folder.
"""

import os
import re
import sys

# The layers, bottom first: (name, folders). A folder pattern ending in "/*"
# stands for every sub-folder of that family that has no entry of its own.
LAYER_TABLE = [
    ("platform", ["platform/core", "platform/files", "platform/memory", "platform/serial", "platform/picturebytes",
                  "platform/decoderprotocol", "platform/decoderclient", "platform/decoder"]),
    ("geodata", ["geo/base", "geo/model", "geo/calc"]),
    ("application core", ["app/profile", "app/docapi", "app/core", "app/settings", "app/commands", "app/gestures"]),
    ("engines", ["filters/*", "fit/*", "devices/*", "garmin/img", "garmin/typ", "garmin/set", "raster/format",
                 "raster/georef", "raster/creator", "raster/dem", "raster/download", "garmintools/router", "garmintools/routedump",
                 "garmintools/search",
                 "garmintools/maptools", "services/*", "help/core"]),
    ("document", ["app/doc"]),
    ("drawing", ["platform/qt", "mapview/core", "mapview/draw", "garmin/render", "garmin/server",
                 "raster/server", "controls/core", "tourtools/core", "controls/html", "ui/core"]),
    ("windows", ["controls/qt", "mapview/widget", "ui/*", "dialogs/*", "prefs/sheet", "prefs/input", "prefs/pages", "prefs/*",
                 "help/*", "app/qt"]),
    ("shell", ["app/shell"]),
]
LAYERS = [folders for _, folders in LAYER_TABLE]

# What each folder holds (folders still to come included, so that their
# place is known before their first file).
FOLDERS = {
    "platform/core": "small shared types (colours, geometry, hit tests, message kinds), UTF-8, web addresses, "
                     "thread priorities, the sanitizers of the build, the libraries loaded on first use (libcurl, "
                     "the image library that encodes and converts the pixels the program holds)",
    "platform/files": "regular files and their streams, atomic saves, descriptors, path bytes and titles, the "
                      "system's texts of errors and signals",
    "platform/memory": "arenas, kept and reused blocks, huge pages, anonymous pages, memory maps of files and their "
                       "guards, prefaulting, what the system tells of its memory and of a process's",
    "platform/serial": "serial ports: the devices in port order, a port opened and set at any rate",
    "platform/picturebytes": "the checks of picture bytes from outside that the program and the picture decoder "
                             "both make before a decoder reads them: formats, claimed sizes, metadata dropped, "
                             "JPEG segments, PNG chunks",
    "platform/decoderprotocol": "what the program and the picture decoder say to each other: the requests and "
                                "answers of a picture and of the tile worker, the build both must be of, why a "
                                "tile was refused",
    "platform/decoderclient": "the picture decoder's client: how the program starts the decoder and its tile "
                              "worker, what it checks of their answers, and what it names as the cause of their "
                              "ends",
    "platform/decoder": "the picture decoder, a program of its own in which the image library reads pictures from "
                        "outside and the tile decoders read web-map tiles, in a worker that lives on from tile to tile",
    "platform/qt": "Qt conversions, message boxes",
    "geo/base": "text and number texts, encodings, the XML scanner, tree and writer, threads, folder walk",
    "geo/model": "waypoints, ways, project content, item references, selections, iterators",
    "geo/calc": "geodesy, units, summaries, statistics, smoothing, histograms, coordinate texts, datums, "
                "speed models, time planner, way thinning",
    "app/profile": "INI file, registry stand-in, profile access and set-up",
    "app/settings": "the settings record and what it names (world projections, map configurations)",
    "app/core": "undo commands and their processor, update hints and their broadcast, edit commands",
    "app/commands": "command ids, command table, menus, shortcuts, menu catalogue",
    "app/gestures": "mouse gestures: stroke encoding, the recogniser and its gesture sets, the map's gesture "
                    "recorder",
    "app/docapi": "the interfaces between the document and its views (IDocCtrl, IDocUi, map updates) and "
                  "the dialog interfaces of its features with their answers without a dialog",
    "filters/*": "the filter interface, device traits and time texts (filters/core); one folder per format "
                 "family: gpx, tcx, nmea, overlay, photo",
    "fit/*": "FIT profile (generated tables), codec, messages, decoder, encoder, filter",
    "devices/*": "link (serial, USB), garmin (protocols), nmea, trackers, tables",
    "garmin/img": "IMG container, one reader per subfile",
    "garmin/typ": "TYP style files, the style set, the type filter language",
    "garmin/set": "a loaded Garmin map set: tiles, view collection, hit tests, object search",
    "raster/format": "raster map sheets: header, tiles, codec, geographic set-up, tile cache, folder scan",
    "raster/georef": "geo-references of pictures from calibration points (Web Mercator, polynomial fits)",
    "raster/creator": "writing a picture and its geo-reference as a raster map sheet",
    "raster/dem": "elevation models",
    "raster/download": "web-map tile windows in Web Mercator, the zoom-scale table, the tile-server list, "
                       "the tile download job",
    "garmintools/router": "road routing on Garmin maps",
    "garmintools/routedump": "the route search's queue dumps as GPX files",
    "garmintools/search": "the map search index",
    "garmintools/maptools": "the Garmin map tools: analysis reports, TYP image texts, TYP polygon order",
    "services/*": "web services: http (request base), elevation, places, tiles, update",
    "app/doc": "the project document, clipboard, document tools",
    "mapview/core": "view state, zoom arithmetic, screen hit tests (no Qt)",
    "mapview/draw": "map servers, map items, symbols, decorators, scale bar (QtGui, no widgets)",
    "garmin/render": "drawing of Garmin maps (QtGui), render thread",
    "garmin/server": "the Garmin map server",
    "raster/server": "the raster map servers",
    "controls/core": "dialog arithmetic and helpers without Qt",
    "tourtools/core": "the tour tools' engines without Qt: course builder and course profiles, milestones, time "
                      "planner",
    "controls/html": "the HTML drawer: markup layout, links and the draw manager (QtGui, no widgets)",
    "ui/core": "column and field models (no Qt)",
    "controls/qt": "widgets and common dialogs",
    "mapview/widget": "the map view widget, tool modes, stencils, editing on the map",
    "ui/*": "main frame, tree, list, map view (ui/frame); chart control, elevation and diagram panes (ui/charts); the Geo Search pane (ui/search)",
    "dialogs/*": "editing dialogs and tour tools",
    "prefs/sheet": "the tree property sheet, its page frame and the base of the preference pages",
    "prefs/input": "input bindings: the gesture control, the gesture, command-picker and key-capture dialogs",
    "prefs/pages": "the preference pages and the Preferences sheet's page table",
    "prefs/*": "the preference pages",
    "help/core": "help pages from Markdown (Discount), help addresses and history, topic texts, context ids",
    "help/*": "the help window, its page view and the application's help system (help/qt)",
    "app/qt": "Qt key map, accelerators, toolbar images, Qt clipboard, Qt document UI",
    "app/shell": "the application object, command line, recent files, main()",
}

# Includes between folders of one layer, each group with its reason: (from,
# to). A pattern "family/*" on either side stands for every folder of that
# family.
EDGE_TABLE = [
    ("The platform's folders build on the small shared types of its core (files name their paths in UTF-8, "
     "the protocol names the sanitizers of the build it is agreed for); memory maps map regular files.", [
        ("platform/files", "platform/core"),
        ("platform/memory", "platform/core"),
        ("platform/memory", "platform/files"),
        ("platform/serial", "platform/core"),
        ("platform/picturebytes", "platform/core"),
        ("platform/decoderprotocol", "platform/core"),
    ]),
    ("The picture decoder's client starts the decoder with the protocol, in memory files, on picture files it "
     "opens, after the checks of the bytes it hands over; nothing below it starts a decoder or judges one's "
     "answer.", [
        ("platform/decoderclient", "platform/decoderprotocol"),
        ("platform/decoderclient", "platform/picturebytes"),
        ("platform/decoderclient", "platform/memory"),
        ("platform/decoderclient", "platform/files"),
        ("platform/decoderclient", "platform/core"),
    ]),
    ("The picture decoder answers in the protocol, checks the bytes it is handed as the client does, and works "
     "in the memory and files it is handed; it never starts a decoder nor judges one's answer (the client).", [
        ("platform/decoder", "platform/decoderprotocol"),
        ("platform/decoder", "platform/picturebytes"),
        ("platform/decoder", "platform/memory"),
        ("platform/decoder", "platform/files"),
        ("platform/decoder", "platform/core"),
    ]),
    ("geo: base, then the model, then what is computed from it.", [
        ("geo/model", "geo/base"),
        ("geo/calc", "geo/base"),
        ("geo/calc", "geo/model"),
    ]),
    ("The update hints and document interfaces are what commands and settings speak; the profile is "
     "what settings and shortcuts are kept in.", [
        ("app/core", "app/docapi"),
        ("app/settings", "app/profile"),
        ("app/settings", "app/docapi"),
        ("app/commands", "app/profile"),
    ]),
    ("Gestures are bound to menu commands: the map's recorder names a recognised gesture's command by "
     "the menu catalogue, as the shortcut table does for keys.", [
        ("app/gestures", "app/commands"),
    ]),
    ("Formats share the filter interface; the Garmin symbol and colour tables are facts that GPX, FIT "
     "and TCX extensions name.", [
        ("filters/*", "filters/core"),
        ("filters/*", "devices/tables"),
        ("fit/filter", "filters/core"),
    ]),
    ("The NMEA log filter reads and writes through the sentence reader and writers that the live "
     "trackers share; those turn the sentences' UTC dates into times with the filters' one time "
     "conversion.", [
        ("filters/nmea", "devices/nmea"),
        ("devices/nmea", "filters/core"),
    ]),
    ("The device session speaks through a link layer and names colours and symbols by the Garmin tables; "
     "the live trackers follow a device session or an NMEA receiver and log what they receive as "
     "sentences.", [
        ("devices/garmin", "devices/link"),
        ("devices/garmin", "devices/tables"),
        ("devices/trackers", "devices/garmin"),
        ("devices/trackers", "devices/link"),
        ("devices/trackers", "devices/nmea"),
    ]),
    ("The device search opens Garmin devices through the session and link layers and NMEA receivers "
     "through the sentence reader, as the transfers and trackers do.", [
        ("devices/search", "devices/garmin"),
        ("devices/search", "devices/link"),
        ("devices/search", "devices/nmea"),
    ]),
    ("Field values are read and set by the profile rows they belong to; messages hold field values and "
     "find their fields in the profile rows; the decoder builds messages; the encoder writes them and "
     "listens like the decoder's receivers do; the import and export drive the decoder and the "
     "encoder.", [
        ("fit/codec", "fit/profile"),
        ("fit/mesg", "fit/codec"),
        ("fit/mesg", "fit/profile"),
        ("fit/decode", "fit/mesg"),
        ("fit/decode", "fit/codec"),
        ("fit/decode", "fit/profile"),
        ("fit/encode", "fit/decode"),
        ("fit/encode", "fit/mesg"),
        ("fit/encode", "fit/codec"),
        ("fit/encode", "fit/profile"),
        ("fit/filter", "fit/*"),
    ]),
    ("Every web service client runs its requests through the request base.", [
        ("services/elevation", "services/http"),
        ("services/places", "services/http"),
        ("services/tiles", "services/http"),
    ]),
    ("The self-update fetches its version, history, checksum and program files on the request base "
     "(its common options, certificate file and libcurl).", [
        ("services/update", "services/http"),
    ]),
    ("The Top50 elevation source answers from the document's elevation model.", [
        ("services/elevation", "raster/dem"),
    ]),
    ("Elevation models are kept in the raster map format.", [
        ("raster/dem", "raster/format"),
    ]),
    ("A geo-reference writes its calibration into a sheet header and shares the sheets' position "
     "helpers; the map creator writes a picture as a sheet with its geo-reference.", [
        ("raster/georef", "raster/format"),
        ("raster/creator", "raster/format"),
        ("raster/creator", "raster/georef"),
    ]),
    ("A web-map tile window fits a Web Mercator geo-reference to its picture and normalises positions with "
     "the sheets' helpers.", [
        ("raster/download", "raster/georef"),
        ("raster/download", "raster/format"),
    ]),
    ("Routing and search read the map images; the search index and the router are built from a map set "
     "as it loads.", [
        ("garmintools/*", "garmin/img"),
        ("garmintools/*", "garmin/set"),
    ]),
    ("The map search matches objects by the names of their styles and by the type filter.", [
        ("garmintools/search", "garmin/typ"),
    ]),
    ("The queue dumps of the router's diagnostics are GPX files that any GPX viewer shows: the router hands "
     "each frame's open list to their writer.", [
        ("garmintools/routedump", "garmintools/router"),
        ("garmintools/routedump", "filters/gpx"),
    ]),
    ("The map tools report on a map set's objects by the names of their styles, and read and write TYP "
     "data: the bitmaps of its elements, its polygon draw order.", [
        ("garmintools/maptools", "garmin/typ"),
    ]),
    ("TYP data come from map images and share their label texts and code pages.", [
        ("garmin/typ", "garmin/img"),
    ]),
    ("A map set opens the images of a map specification and answers for their objects with the styles "
     "they are drawn with.", [
        ("garmin/set", "garmin/img"),
        ("garmin/set", "garmin/typ"),
    ]),
    ("Drawing builds on the view core and the Qt bridge (its conversions and message boxes, which the "
     "Garmin map server shows the memory status of a failed route request in); map servers are drawn "
     "through the map-server interface.", [
        ("mapview/core", "platform/core"),
        ("mapview/draw", "mapview/core"),
        ("mapview/draw", "platform/qt"),
        ("garmin/render", "platform/qt"),
        ("garmin/render", "mapview/core"),
        ("garmin/server", "garmin/render"),
        ("garmin/server", "platform/qt"),
        ("garmin/server", "mapview/draw"),
        ("garmin/server", "mapview/core"),
        ("raster/server", "mapview/draw"),
        ("raster/server", "mapview/core"),
        ("controls/core", "platform/core"),
        ("ui/core", "controls/core"),
    ]),
    ("The tour tools' engines fill and read their dialogs' fields with the number, time and text helpers "
     "of the controls core.", [
        ("tourtools/core", "controls/core"),
    ]),
    ("The HTML drawer lays out the markup that the controls core parses (vocabulary, style sheets, "
     "style values) and draws it with the Qt bridge's colour, rectangle and text conversions.", [
        ("controls/html", "controls/core"),
        ("controls/html", "platform/qt"),
    ]),
    ("Windows build on the common controls and the map widget.", [
        ("controls/qt", "controls/core"),
        ("mapview/widget", "controls/qt"),
        ("ui/*", "controls/qt"),
        ("ui/*", "mapview/widget"),
        ("ui/*", "app/qt"),
        ("ui/*", "ui/core"),
        ("dialogs/*", "controls/qt"),
        ("prefs/*", "controls/qt"),
        ("help/*", "controls/qt"),
        ("app/qt", "controls/qt"),
    ]),
    ("The document's user interface opens the dialogs of the document's features, which asks for them "
     "through the dialog interfaces of app/docapi and knows no window: one class per feature, each "
     "including only its own dialogs.", [
        ("app/qt", "dialogs/*"),
        ("app/qt", "prefs/pages"),
    ]),
    ("The preference pages are pages of the tree sheet and share its page base; the sheet knows pages "
     "only through that base.", [
        ("prefs/pages", "prefs/sheet"),
    ]),
    ("The tour tools' symbol lists show the same symbol pictures as the waypoint dialog, made once from "
     "its strip.", [
        ("dialogs/tools", "dialogs/items"),
    ]),
    ("The Mouse Gestures, Keyboard Shortcuts and Mouse Buttons pages draw gestures, pick commands and "
     "capture keys with the input dialogs and controls.", [
        ("prefs/pages", "prefs/input"),
    ]),
    ("The raster map explorer's overview shows the sheet outlines on the world-map control of the map "
     "widgets.", [
        ("dialogs/raster", "mapview/widget"),
    ]),
    ("The reference-point dialog of the map import opens the geo calculator.", [
        ("dialogs/raster", "dialogs/geocalc"),
    ]),
    ("The Calibration/Download page edits its tile servers with the download server dialog of the map "
     "download.", [
        ("prefs/pages", "dialogs/raster"),
    ]),
    ("The projection groups of the map preference pages preview the projection in the world-map control.", [
        ("prefs/pages", "mapview/widget"),
    ]),
    ("The main frame hosts the chart panes in its docking bars.", [
        ("ui/frame", "ui/charts"),
    ]),
    ("The main frame hosts the Geo Search pane in its docking bars.", [
        ("ui/frame", "ui/search"),
    ]),
]
EDGES = {edge for _, group in EDGE_TABLE for edge in group}

# Folders that only the named folders (and the folder's own files and tests)
# may include, whatever their layer.
# (folder, allowed includers, reason)
ONLY_FROM_TABLE = [
    ("platform/decoder", {"platform/decoder"},
     "The picture decoder runs the image library on pictures from outside, whose old readers a picture can take "
     "over: only its own program and its tests include it. The program starts it as a process of its own "
     "(platform/decoderclient: PictureChild, and the tile worker TileWorker) and reads its answers (DecoderAnswer); "
     "a folder that included it would run the library in its own process."),
    ("app/doc", {"app/qt", "app/shell", "ui/frame", "ui/charts", "ui/search"},
     "Windows reach the project through app/docapi and undoable commands. The chart and search panes are "
     "document listeners like the frame's views: they read the settings and broadcast with themselves as "
     "the sender."),
]
ONLY_FROM = {folder: allowed for folder, allowed, _ in ONLY_FROM_TABLE}

# Libraries that only the named build targets may link, in the CMake files
# of the folders named: (libraries, folders, allowed targets, reason). A
# target "fuzz/decoder" stands for every fuzz target whose source lies in
# tests/fuzz/decoder.
IMAGE_LIBRARIES = ("kv::jpeg", "kv::png", "kv::gif", "kv::webp", "kv::freeimage")
LINK_ONLY_FROM_TABLE = [
    (IMAGE_LIBRARIES, ("src",), {"kv_picture_decoder", "korvalinde-decoder"},
     "Pictures and web-map tiles from outside reach libjpeg, libpng, giflib, libwebp and the image library "
     "only in the picture decoder, a process of its own whose processor time and address space the kernel "
     "bounds (platform/decoderclient/PictureChild and TileWorker start it): the program's own targets link none of "
     "them. Tests and measurements may, to write the pictures they read."),
    (("kv_picture_decoder",), ("src", "tests", "bench"),
     {"korvalinde-decoder", "korvalinde-decoder-faults", "test_platform_decoder", "fuzz/decoder"},
     "The decoders of pictures and tiles are linked into the decoder program, its build with planted "
     "faults, its tests and its fuzz targets, never into the program or a test of anything else."),
    (("kv::seccomp",), ("src", "tests", "bench"), {"korvalinde-decoder", "korvalinde-decoder-faults"},
     "The system-call filter bounds the picture decoder, and its build with planted faults, once it has "
     "entered its sandbox (platform/decoder/DecoderSandbox): no other program confines itself."),
]

# Includes the program's own code never makes, though the layers would allow
# them; the tests of the source folder may (they pose concrete objects).
# (source folder, target folder, reason)
NEVER_TABLE = [
    ("ui/frame", "garmin/server",
     "The map view finds its servers through the map-server registry of mapview/draw and asks them for "
     "what they offer beyond IMapServer; a new map family registers from its own library and changes "
     "nothing in the frame."),
    ("ui/frame", "raster/server",
     "The raster maps' explorer, bitmap export and recalibration are a capability of their family "
     "(IMapSheetCatalog in mapview/draw), as item information and the level lock are: the frame asks the "
     "map on view for it and names no raster server."),
    ("garmin/render", "garmintools/*",
     "Drawing a map needs nothing of the tools built on it. The map server owns the set, the router and "
     "the search index, and answers the document's queries with their faces (IGarminRouteMap)."),
]
NEVER = {(source, target) for source, target, _ in NEVER_TABLE}

# The folders of the program that hand pictures from outside to the picture
# decoder's client, each for what it decodes. Another folder of src/ that
# includes the client is a new way in for pictures from outside and gets a
# row here; tests of any folder may include it (they point it at decoders
# with planted faults). (folder, reason)
CLIENT = "platform/decoderclient"
PICTURE_CLIENT_TABLE = [
    ("controls/html", "The HTML drawer shows the pictures that markup names: help pages, and tip texts from map "
                      "files (HtmlPictureCache)."),
    ("dialogs/raster", "The map import reads the picture file the user opens to calibrate as a map."),
    ("filters/photo", "The photo import asks the format and sides of a photo that is no plain JPEG of its own "
                      "reader."),
    ("garmintools/maptools", "The TYP editor imports the bitmaps of a style from picture files and from "
                             "pictures another program put on the clipboard."),
    ("services/tiles", "Web-map tiles from tile servers are decoded by the tile worker; a worker the system "
                       "could not run is worded as the client words a decoder it could not run."),
]
CLIENT_USERS = {folder for folder, _ in PICTURE_CLIENT_TABLE}

# Menu commands are answered from tables, not switches.
CMD_SWITCH_REASON = (
    "A receiver of menu commands (the document, the main window, a view, the application) answers them "
    "from one table of rows in a file of its own (`app/commands/CommandHandlers.h`): a command id or id "
    "range, its enabling or check rule and its handler side by side, so that when a command is enabled "
    "and what it does read in one place. A `case CmdId::` label in `src/` is a switch growing back.")

CMD_CASE = re.compile(r'\bcase\s+CmdId::')

# Qt's image readers are for the program's own pictures.
QT_READER_REASON = (
    "Qt's image readers and the libraries under them decode in the program's own process, outside any "
    "bound of time or memory: they read the program's own resources (`\":/…\"`) only. A picture from "
    "outside, a file that markup or a map names or another program's bytes on the clipboard, goes to the "
    "picture decoder (`platform/decoderclient/PictureChild`), a process of its own. So no file of `src/` names "
    "`QImageReader`, `QMovie` or an image plugin, calls `loadFromData`, `fromData`, `load` with an argument "
    "or `QMimeData::imageData`, or makes a `QImage`, `QPixmap`, `QBitmap` or `QIcon` of a file name that is "
    "no resource, but the files below, each for its reason.")

# What hands bytes to Qt's readers: (pattern, what it is).
QT_READER_USES = [
    (re.compile(r'\b(QImageReader|QMovie|QImageIOHandler|QImageIOPlugin)\b'), "a Qt image reader"),
    (re.compile(r'\bloadFromData\s*\('), "a picture decoded from bytes (loadFromData)"),
    (re.compile(r'\bQ(Image|Pixmap|Bitmap)::fromData\b'), "a picture decoded from bytes (fromData)"),
    (re.compile(r'(\.|->)load\s*\(\s*(?!\)|std::memory_order)'), "a picture file loaded (load)"),
    (re.compile(r'\bimageData\s*\('), "clipboard or drag bytes decoded (QMimeData::imageData)"),
    (re.compile(r'\bQ(Image|Pixmap|Bitmap|Icon)\b(\s+\w+)?\s*[({]\s*'
                r'(?!QStringLiteral\(\s*":/|":/|u":/|QLatin1String\(\s*":/)'
                r'(QString\b|QStringLiteral|QLatin1String|u?"|\w*([Pp]ath|[Ff]ile|[Nn]ame)\w*\s*[),])'),
     "a picture file read (a constructor of a name that is no resource)"),
]

# Files of src/ that may use them anyway: (file, reason).
QT_READER_TABLE = [
    ("src/platform/qt/ImageOfThisProgram.cpp",
     "Asks `QMimeData::imageData` only of data this program made (no Qt internal mime data of another "
     "program), which holds the image as it was set, and takes only an image it finds there: no bytes "
     "are decoded."),
    ("src/controls/qt/BitmapHelpers.cpp",
     "`LoadCImageFromResource` loads the picture its caller names, for the program's pictures compiled in: "
     "no file of the program calls it with any other (its tests load pictures they wrote)."),
]
QT_READER_FILES = {path for path, _ in QT_READER_TABLE}

# Folders whose files build without Qt: layers 1 to 5 and every core folder.
PLAIN_LAYERS = 5

# Test support: tests/support/<a>/<b>/ holds doubles and fixtures for the
# tests of src/<a>/<b>/ and takes its layer; these two are the exceptions.
TEST_SUPPORT = {
    "support": "platform/core",  # the test mains, locale and test data
    "support/qt": "platform/qt",  # the Qt test main, WhenModalShown, the message-box capture
}

# Test folders of their own, not mirrors of src/, and the layer they take.
# The fuzz targets drive every reader of untrusted bytes up to the document
# (a paste goes through it), so they stand at its level: plain C++, nothing
# of the drawing layers or above.
# The fuzz targets of the markup the HTML drawer reads (tip texts come from
# map files) stand in fuzz/controls at the level of the controls core: still
# plain C++, and still nothing of the document.
# The fuzz targets of the picture decoder's readers stand in fuzz/decoder,
# as its tests: nothing else may include the decoder.
TEST_FOLDERS = {
    "fuzz": "app/doc",
    "fuzz/controls": "controls/core",
    "fuzz/decoder": "platform/decoder",
    "fuzz/decoderclient": "platform/decoderclient",
}

QT_INCLUDE = re.compile(r'^\s*#\s*include\s*<(Q[A-Za-z]+|Qt[A-Za-z]+/[^>]*|q[a-z]+\.h)>')
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def matches(pattern, folder):
    if pattern.endswith("/*"):
        return folder.startswith(pattern[:-1])
    return pattern == folder


def layer_of(folder):
    """(layer index, pattern) of a source folder, exact entries first."""
    for exact in (True, False):
        for index, patterns in enumerate(LAYERS):
            for pattern in patterns:
                if pattern.endswith("/*") == exact:
                    continue
                if matches(pattern, folder):
                    return index, pattern
    return None


def edge_allowed(source, target):
    if source == target:
        return True
    if target in ONLY_FROM and source not in ONLY_FROM[target]:
        return False
    a, b = layer_of(source), layer_of(target)
    if a is None or b is None:
        return False
    if b[0] < a[0]:
        return True
    if b[0] > a[0]:
        return False
    return any(matches(f, source) and matches(t, target) for f, t in EDGES)


def never(source, target):
    """Whether a NEVER row names the pair (a "family/*" side stands for the family)."""
    return any(matches(s, source) and matches(t, target) for s, t in NEVER)


def is_plain(folder):
    found = layer_of(folder)
    if found is None:
        return False
    return found[0] < PLAIN_LAYERS or folder.endswith("/core") or folder == "core"


def folder_of(root, path):
    """The layer folder of a file: src/a/b/... or tests/a/b/... -> a/b."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    parts = rel.split("/")
    if parts[0] == "tests" and len(parts) > 1 and parts[1] == "support":
        if len(parts) >= 5:
            return parts[2] + "/" + parts[3], True
        sub = "/".join(parts[1:3]) if len(parts) == 4 else "support"
        return TEST_SUPPORT.get(sub), True
    if parts[0] == "tests" and len(parts) > 3 and "/".join(parts[1:3]) in TEST_FOLDERS:
        return TEST_FOLDERS["/".join(parts[1:3])], True
    if parts[0] == "tests" and len(parts) > 2 and parts[1] in TEST_FOLDERS:
        return TEST_FOLDERS[parts[1]], True
    if parts[0] in ("src", "tests") and len(parts) >= 4:
        return parts[1] + "/" + parts[2], parts[0] == "tests"
    return None, parts[0] == "tests"


def resolve(root, includer, name):
    """The file an include names, or None for one outside the project."""
    here = os.path.dirname(includer)
    for base in (here, os.path.join(root, "src"), os.path.join(root, "tests")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    # Generated headers live beside their folder in the build tree.
    if os.path.isfile(os.path.join(root, "src", name + ".in")):
        return os.path.join(root, "src", name)
    return None


def command_switch_faults(rel, lines):
    """The case labels on command ids of a file of src/ that is not spared."""
    parts = rel.replace(os.sep, "/").split("/")
    if parts[0] != "src":
        return []
    return [f"{rel}:{number}: a command id as a case label; answer the command from the receiver's "
            f"CommandHandlers table: {line.strip()}"
            for number, line in enumerate(lines, 1) if CMD_CASE.search(line)]


def qt_reader_faults(rel, lines):
    """The uses of QT_READER_USES in a file of src/ that QT_READER_TABLE does not name, comments left out."""
    rel = rel.replace(os.sep, "/")
    if not rel.startswith("src/") or rel in QT_READER_FILES:
        return []
    faults = []
    for number, line in enumerate(lines, 1):
        code = line.split("//", 1)[0]
        for pattern, what in QT_READER_USES:
            if pattern.search(code):
                faults.append(f"{rel}:{number}: {what}: Qt's image readers read the program's own resources "
                              f"only; a picture from outside goes to the picture decoder: {line.strip()}")
                break
    return faults


def check_file(root, path):
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8", errors="replace") as handle:
        lines = handle.readlines()
    faults = command_switch_faults(rel, lines) + qt_reader_faults(rel, lines)
    source, in_tests = folder_of(root, path)
    if source is None:
        return faults
    for number, line in enumerate(lines, 1):
        if QT_INCLUDE.match(line) and is_plain(source):
            faults.append(f"{rel}:{number}: Qt header in the plain C++ folder {source}: {line.strip()}")
            continue
        match = LOCAL_INCLUDE.match(line)
        if not match:
            continue
        target_path = resolve(root, path, match.group(1))
        if target_path is None:
            continue
        target, _ = folder_of(root, target_path)
        if target is None:
            continue
        if layer_of(source) is None:
            faults.append(f"{rel}:{number}: {source} is in no layer of scripts/check_layers.py")
        elif layer_of(target) is None:
            faults.append(f"{rel}:{number}: {target} is in no layer of scripts/check_layers.py")
        elif not edge_allowed(source, target) or (not in_tests and never(source, target)) or \
                (not in_tests and target == CLIENT and source != CLIENT and source not in CLIENT_USERS):
            faults.append(f"{rel}:{number}: {source} may not include {target}: {match.group(1)}")
    return faults


CMAKE_LINKS = re.compile(r"\b(target_link_libraries|kv_add_library|kv_add_tests|kv_add_fuzz_target|"
                         r"kv_add_benchmark)\s*\(", re.IGNORECASE)


def cmake_calls(text):
    """(command, arguments, line) of each call of CMAKE_LINKS in a CMake text, comments left out."""
    text = re.sub(r'#[^\n]*', lambda m: " " * len(m.group(0)), text)
    for match in CMAKE_LINKS.finditer(text):
        depth, at = 1, match.end()
        while at < len(text) and depth > 0:
            depth += {"(": 1, ")": -1}.get(text[at], 0)
            at += 1
        yield match.group(1).lower(), text[match.end():at - 1].split(), text.count("\n", 0, match.start()) + 1


def linked(command, arguments):
    """(target, libraries linked, fuzz source) of a call of CMAKE_LINKS."""
    if not arguments:
        return None, [], None
    keywords = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPS", "LIBS", "SOURCES", "SOURCE", "DIRS", "EXCLUDE", "QT",
                "SLOW"}
    lists, current = {}, None
    for word in arguments[1:]:
        if word in keywords:
            current = word
            lists.setdefault(word, [])
        elif current is not None:
            lists[current].append(word)
    name = arguments[0]
    if command == "target_link_libraries":
        return name, sum((lists.get(k, []) for k in ("PUBLIC", "PRIVATE", "INTERFACE")), []) + \
            [w for w in arguments[1:] if w not in keywords and not any(w in v for v in lists.values())], None
    if command == "kv_add_library":
        return "kv_" + name.replace("/", "_"), lists.get("DEPS", []), None
    if command == "kv_add_tests":
        return "test_" + name, lists.get("LIBS", []), None
    if command == "kv_add_fuzz_target":
        source = (lists.get("SOURCE") or [""])[0]
        return "fuzz_" + name, lists.get("LIBS", []), source
    return name, lists.get("LIBS", []), None


def link_allowed(target, source, allowed):
    if target in allowed:
        return True
    return "fuzz/decoder" in allowed and target.startswith("fuzz_") and (source or "").startswith("decoder/")


def link_faults(root):
    """The links of LINK_ONLY_FROM_TABLE that a CMake file of src/, tests/ or bench/ makes from a target
    the table does not name."""
    faults = []
    for top in ("src", "tests", "bench"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for command, arguments, line in cmake_calls(text):
                    target, libraries, source = linked(command, arguments)
                    for restricted, tops, allowed, _ in LINK_ONLY_FROM_TABLE:
                        if top not in tops or link_allowed(target, source, allowed):
                            continue
                        for library in libraries:
                            if library in restricted:
                                faults.append(f"{rel}:{line}: {target} may not link {library}: only "
                                              f"{', '.join(sorted(allowed))} may")
    return faults


def check_tree(root):
    faults = []
    for top in ("src", "tests"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp", ".in")):
                    faults.extend(check_file(root, os.path.join(folder, name)))
    return faults + link_faults(root)


def parse_options(argv, usage, root_may_be_made=False):
    """(exit code or None, --check given, root) of "[--check] [ROOT]"; ROOT defaults to the project and
    must be a folder, unless root_may_be_made and there is no --check."""
    name = os.path.basename(argv[0])
    args = argv[1:]
    if any(a in ("-h", "--help") for a in args):
        print(usage.strip())
        return 0, False, None
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    unknown = [a for a in args if a.startswith("-")]
    if unknown or len(args) > 1:
        print(f"{name}: unexpected {' '.join(unknown or args[1:])}\n\n{usage.strip()}", file=sys.stderr)
        return 2, check, None
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if not os.path.isdir(root) and (check or not root_may_be_made):
        print(f"{name}: {root} is no folder", file=sys.stderr)
        return 2, check, None
    return None, check, root


def main(argv):
    code, check_page, root = parse_options(argv, __doc__)
    if code is not None:
        return code
    faults = check_tree(root)
    if check_page:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import make_architecture_page  # noqa: E402 (it imports this module for its tables)
        faults += make_architecture_page.page_faults(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s): includes that break the layers, command switches, or an architecture "
              "page that is not what the tables make", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
