"""The include check: passes on the project, reports planted faults with file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check_layers.py")


def run(root, *options):
    return subprocess.run([sys.executable, SCRIPT, *options, root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def make_tree(self, files):
        tree = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", tree]))
        for path, text in files.items():
            full = os.path.join(tree, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        return tree

    def expect_faults(self, base, cases):
        """Each (file, text, expected fault or None) added to the files of base, one tree a case."""
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                result = run(self.make_tree(dict(base, **{path: text})))
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(expected, result.stdout)

    def test_project_follows_the_layers(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_faults_are_reported_with_file_and_line(self):
        base = {
            "src/app/doc/AppDoc.h": "#pragma once\n",
            "src/app/core/Cmd.h": "#pragma once\n",
            "src/geo/base/Text.h": "#pragma once\n",
            "src/geo/model/Waypoint.h": '#pragma once\n#include "geo/base/Text.h"\n',
            "src/filters/gpx/FilterGPX.h": "#pragma once\n",
            "src/filters/tcx/FilterTCX.h": "#pragma once\n",
            "src/mapview/draw/Item.h": "#pragma once\n",
        }
        cases = [
            # (file, text, expected fault or None)
            ("src/controls/core/Widget.h", '#pragma once\n\n#include "app/doc/AppDoc.h"\n',
             "src/controls/core/Widget.h:3: controls/core may not include app/doc"),
            ("src/controls/core/Widget.h", '#include "app/core/Cmd.h"\n', None),
            ("src/geo/base/Number.cpp", '#include "geo/model/Waypoint.h"\n',
             "src/geo/base/Number.cpp:1: geo/base may not include geo/model"),
            ("src/geo/calc/Stats.cpp", "#include <QString>\n",
             "src/geo/calc/Stats.cpp:1: Qt header in the plain C++ folder geo/calc"),
            ("src/mapview/core/View.cpp", "#include <QtGui/QImage>\n",
             "src/mapview/core/View.cpp:1: Qt header in the plain C++ folder mapview/core"),
            ("src/mapview/draw/Other.cpp", "#include <QImage>\n", None),
            ("src/filters/tcx/Read.cpp", '#include "filters/gpx/FilterGPX.h"\n',
             "src/filters/tcx/Read.cpp:1: filters/tcx may not include filters/gpx"),
            ("src/app/doc/Doc.cpp", '#include "mapview/draw/Item.h"\n',
             "src/app/doc/Doc.cpp:1: app/doc may not include mapview/draw"),
            ("tests/geo/base/NumberTest.cpp", '#include "geo/model/Waypoint.h"\n',
             "tests/geo/base/NumberTest.cpp:1: geo/base may not include geo/model"),
            ("tests/app/doc/DocTest.cpp", '#include "app/doc/AppDoc.h"\n#include "geo/model/Waypoint.h"\n', None),
            # The fuzz targets reach up to the document, and no further.
            ("tests/fuzz/FuzzPaste.cpp", '#include "app/doc/AppDoc.h"\n#include "filters/gpx/FilterGPX.h"\n', None),
            ("tests/fuzz/FuzzView.cpp", '#include "mapview/draw/Item.h"\n',
             "tests/fuzz/FuzzView.cpp:1: app/doc may not include mapview/draw"),
            ("tests/fuzz/FuzzQt.cpp", "#include <QByteArray>\n",
             "tests/fuzz/FuzzQt.cpp:1: Qt header in the plain C++ folder app/doc"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                tree = self.make_tree(dict(base, **{path: text}))
                result = run(tree)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(expected, result.stdout)

    def test_never_pairs_hold_for_the_program_not_its_tests(self):
        base = {
            "src/garmin/server/GarminMapServer.h": "#pragma once\n",
            "src/garmintools/router/GarminRouter.h": "#pragma once\n",
            "src/garmintools/search/GarminIndex.h": "#pragma once\n",
            "src/raster/server/ExportMapAsBmp.h": "#pragma once\n",
        }
        cases = [
            ("src/ui/frame/RouteMapView.h", '#pragma once\n#include "garmin/server/GarminMapServer.h"\n',
             "src/ui/frame/RouteMapView.h:2: ui/frame may not include garmin/server"),
            ("tests/ui/frame/RouteMapViewTest.cpp", '#include "garmin/server/GarminMapServer.h"\n', None),
            ("src/app/shell/MapFamilies.cpp", '#include "garmin/server/GarminMapServer.h"\n', None),
            # Nor a raster server: the raster maps' tools are a capability the frame asks the map for.
            ("src/ui/frame/RouteMapViewDownload.cpp", '#include "raster/server/ExportMapAsBmp.h"\n',
             "src/ui/frame/RouteMapViewDownload.cpp:1: ui/frame may not include raster/server"),
            ("tests/ui/frame/RasterMapViewTest.cpp", '#include "raster/server/ExportMapAsBmp.h"\n', None),
            # A row may name a family: the drawing of Garmin maps uses none of the Garmin map tools.
            ("src/garmin/render/GarminMap.h", '#pragma once\n#include "garmintools/router/GarminRouter.h"\n',
             "src/garmin/render/GarminMap.h:2: garmin/render may not include garmintools/router"),
            ("src/garmin/render/GarminMap.cpp", '#include "garmintools/search/GarminIndex.h"\n',
             "src/garmin/render/GarminMap.cpp:1: garmin/render may not include garmintools/search"),
            ("tests/garmin/render/GarminMapTest.cpp", '#include "garmintools/router/GarminRouter.h"\n', None),
            ("src/garmin/server/GarminMapServer.cpp", '#include "garmintools/router/GarminRouter.h"\n', None),
        ]
        self.expect_faults(base, cases)

    def test_only_its_own_program_and_tests_include_the_picture_decoder(self):
        base = {
            "src/platform/decoder/PictureDecoder.h": "#pragma once\n",
            "src/platform/decoderclient/PictureChild.h": "#pragma once\n",
        }
        include = '#include "platform/decoder/PictureDecoder.h"\n'
        cases = [
            # The library would run in the including process, whatever its layer.
            ("src/platform/decoderclient/PictureChild.cpp", include,
             "src/platform/decoderclient/PictureChild.cpp:1: platform/decoderclient may not include platform/decoder"),
            ("src/filters/photo/FilterJPG.cpp", include,
             "src/filters/photo/FilterJPG.cpp:1: filters/photo may not include platform/decoder"),
            ("src/app/shell/App.cpp", '#include "platform/decoderclient/PictureChild.h"\n' + include,
             "src/app/shell/App.cpp:2: app/shell may not include platform/decoder"),
            ("tests/platform/decoderclient/PictureChildTest.cpp", include,
             "tests/platform/decoderclient/PictureChildTest.cpp:1: platform/decoderclient may not include "
             "platform/decoder"),
            ("tests/fuzz/FuzzPictures.cpp", include,
             "tests/fuzz/FuzzPictures.cpp:1: app/doc may not include platform/decoder"),
            # Its own program and its tests, fuzz targets included.
            ("src/platform/decoder/main.cpp", include, None),
            ("tests/platform/decoder/PictureDecoderTest.cpp", include, None),
            ("tests/fuzz/decoder/FuzzPlainPictures.cpp", include, None),
        ]
        self.expect_faults(base, cases)

    def test_the_decoders_client_is_kept_apart_from_the_decoder_and_below(self):
        base = {
            "src/platform/decoderclient/PictureChild.h": "#pragma once\n",
            "src/platform/decoderclient/TileWorker.h": "#pragma once\n",
            "src/platform/decoderprotocol/DecoderProtocol.h": "#pragma once\n",
            "src/platform/picturebytes/PictureBytes.h": "#pragma once\n",
            "src/platform/memory/MemMapFile.h": "#pragma once\n",
            "src/platform/files/RegularFile.h": "#pragma once\n",
        }
        child = '#include "platform/decoderclient/PictureChild.h"\n'
        cases = [
            # The decoder speaks the protocol and checks bytes in memory and files it is handed ...
            ("src/platform/decoder/main.cpp", '#include "platform/decoderprotocol/DecoderProtocol.h"\n'
                                              '#include "platform/picturebytes/PictureBytes.h"\n'
                                              '#include "platform/memory/MemMapFile.h"\n'
                                              '#include "platform/files/RegularFile.h"\n', None),
            # ... but never starts a decoder nor judges one's answers, nor do its tests.
            ("src/platform/decoder/main.cpp", child,
             "src/platform/decoder/main.cpp:1: platform/decoder may not include platform/decoderclient"),
            ("tests/platform/decoder/TileDecodeTest.cpp", child,
             "tests/platform/decoder/TileDecodeTest.cpp:1: platform/decoder may not include platform/decoderclient"),
            # The client stands on memory and files; neither knows it.
            ("src/platform/decoderclient/PictureChild.cpp", '#include "platform/memory/MemMapFile.h"\n'
                                                            '#include "platform/files/RegularFile.h"\n', None),
            ("src/platform/memory/MemMapFile.cpp", child,
             "src/platform/memory/MemMapFile.cpp:1: platform/memory may not include platform/decoderclient"),
            ("src/platform/files/RegularFile.cpp", '#include "platform/decoderclient/TileWorker.h"\n',
             "src/platform/files/RegularFile.cpp:1: platform/files may not include platform/decoderclient"),
            ("src/platform/files/RegularFile.cpp", '#include "platform/memory/MemMapFile.h"\n',
             "src/platform/files/RegularFile.cpp:1: platform/files may not include platform/memory"),
            # Only the folders that hand it pictures include it; any test may.
            ("src/services/tiles/GeoMapTileServer.h", '#include "platform/decoderclient/TileWorker.h"\n', None),
            ("src/controls/html/HtmlPictureCache.cpp", child, None),
            ("src/ui/frame/RouteMapView.cpp", child,
             "src/ui/frame/RouteMapView.cpp:1: ui/frame may not include platform/decoderclient"),
            ("src/garmin/img/ImgFile.cpp", child,
             "src/garmin/img/ImgFile.cpp:1: garmin/img may not include platform/decoderclient"),
            ("tests/dialogs/garmintools/GarminToolsDialogsTest.cpp", child, None),
        ]
        self.expect_faults(base, cases)

    def test_only_the_decoder_and_its_tests_link_the_picture_and_tile_decoders(self):
        base = {"src/geo/base/Text.h": "#pragma once\n"}
        cases = [
            # The program's own targets link no image library, in any form of link.
            ("src/services/CMakeLists.txt", "kv_add_library(services/tiles DEPS kv::services_http kv::webp)\n",
             "src/services/CMakeLists.txt:1: kv_services_tiles may not link kv::webp"),
            ("src/services/CMakeLists.txt", "# a remark (kv::png)\ntarget_link_libraries(kv_services_tiles\n"
                                            "    PUBLIC kv::options PRIVATE kv::png)\n",
             "src/services/CMakeLists.txt:2: kv_services_tiles may not link kv::png"),
            ("src/app/CMakeLists.txt", "add_executable(korvalinde main.cpp)\n"
                                       "target_link_libraries(korvalinde kv::gif)\n",
             "src/app/CMakeLists.txt:2: korvalinde may not link kv::gif"),
            ("src/filters/CMakeLists.txt", "kv_add_library(filters/photo DEPS kv::jpeg)\n",
             "src/filters/CMakeLists.txt:1: kv_filters_photo may not link kv::jpeg"),
            # Nor the decoders themselves, nor does a test of anything else.
            ("src/services/CMakeLists.txt", "target_link_libraries(kv_services_tiles PRIVATE kv_picture_decoder)\n",
             "src/services/CMakeLists.txt:1: kv_services_tiles may not link kv_picture_decoder"),
            ("tests/CMakeLists.txt", "kv_add_tests(services DIRS services/tiles LIBS kv::services_tiles\n"
                                     "    kv_picture_decoder)\n",
             "tests/CMakeLists.txt:1: test_services may not link kv_picture_decoder"),
            ("tests/fuzz/CMakeLists.txt", "kv_add_fuzz_target(tiles SOURCE FuzzTiles.cpp LIBS kv_picture_decoder)\n",
             "tests/fuzz/CMakeLists.txt:1: fuzz_tiles may not link kv_picture_decoder"),
            ("bench/CMakeLists.txt", "kv_add_benchmark(bench_tiles SOURCES b.cpp LIBS kv_picture_decoder)\n",
             "bench/CMakeLists.txt:1: bench_tiles may not link kv_picture_decoder"),
            # The decoder, its build with faults, its tests and fuzz targets do.
            ("src/platform/CMakeLists.txt", "target_link_libraries(kv_picture_decoder PUBLIC kv::jpeg kv::png "
                                            "kv::gif kv::webp kv::freeimage)\n"
                                            "target_link_libraries(korvalinde-decoder PRIVATE kv_picture_decoder)\n",
             None),
            ("tests/CMakeLists.txt", "target_link_libraries(korvalinde-decoder-faults PRIVATE kv_picture_decoder)\n"
                                     "kv_add_tests(platform_decoder DIRS platform/decoder LIBS kv_picture_decoder)\n",
             None),
            ("tests/fuzz/CMakeLists.txt", "kv_add_fuzz_target(tiles SOURCE decoder/FuzzTiles.cpp "
                                          "LIBS kv_picture_decoder)\n", None),
            # Tests and measurements may link the libraries to write pictures.
            ("tests/CMakeLists.txt", "target_link_libraries(kv_test_tile_pictures PRIVATE kv::jpeg kv::webp)\n",
             None),
            ("bench/CMakeLists.txt", "target_link_libraries(top50_create PRIVATE kv::freeimage)\n", None),
        ]
        self.expect_faults(base, cases)

    def test_command_ids_are_no_case_labels_in_the_program(self):
        switch = "bool Run(unsigned id)\n{\n    switch (id) {\n    case CmdId::FileNew: return true;\n"
        cases = [
            ("src/ui/frame/MainFrame.cpp", switch,
             "src/ui/frame/MainFrame.cpp:4: a command id as a case label"),
            ("src/app/doc/AppDoc.cpp", "    switch (id) { case  CmdId::EditUndo:\n",
             "src/app/doc/AppDoc.cpp:1: a command id as a case label"),
            ("src/ui/frame/PtsView.cpp", switch, "src/ui/frame/PtsView.cpp:4: a command id as a case label"),
            # Other switches and the tests are not its business.
            ("src/app/doc/AppDoc.cpp", "switch (kind) {\ncase MetaItemKind::Route: break;\n}\n", None),
            ("tests/ui/frame/MainFrameTest.cpp", switch, None),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                result = run(self.make_tree({path: text}))
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(expected, result.stdout)

    def test_only_resources_reach_qt_image_readers(self):
        base = {"src/geo/base/Text.h": "#pragma once\n"}
        reason = "Qt's image readers read the program's own resources only"
        cases = [
            # (file, text, expected fault or None)
            ("src/controls/html/Picture.cpp", "#include <QImageReader>\n",
             "src/controls/html/Picture.cpp:1: a Qt image reader: " + reason),
            ("src/controls/html/Picture.cpp", "void f()\n{\n    QImageReader reader(&buffer);\n}\n",
             "src/controls/html/Picture.cpp:3: a Qt image reader"),
            ("src/ui/frame/Movie.cpp", "QMovie movie(path);\n", "src/ui/frame/Movie.cpp:1: a Qt image reader"),
            ("src/dialogs/garmintools/Paste.cpp", "image.loadFromData(bytes);\n",
             "src/dialogs/garmintools/Paste.cpp:1: a picture decoded from bytes (loadFromData)"),
            ("src/dialogs/garmintools/Paste.cpp", "auto image = QImage::fromData(bytes, \"PNG\");\n",
             "src/dialogs/garmintools/Paste.cpp:1: a picture decoded from bytes (fromData)"),
            ("src/dialogs/garmintools/Paste.cpp", "pixmap->load(path);\n",
             "src/dialogs/garmintools/Paste.cpp:1: a picture file loaded (load)"),
            ("src/app/qt/QtClipboard.cpp", "data->setImageData(held->imageData());\n",
             "src/app/qt/QtClipboard.cpp:1: clipboard or drag bytes decoded (QMimeData::imageData)"),
            ("src/ui/frame/Pin.cpp", "const QImage pin(path);\n",
             "src/ui/frame/Pin.cpp:1: a picture file read"),
            ("src/ui/frame/Pin.cpp", "return QPixmap(QString::fromStdWString(name));\n",
             "src/ui/frame/Pin.cpp:1: a picture file read"),
            ("src/ui/frame/Pin.cpp", "setWindowIcon(QIcon(QStringLiteral(\"/usr/share/pin.png\")));\n",
             "src/ui/frame/Pin.cpp:1: a picture file read"),
            # The program's resources, pictures made in memory, atomics and comments are no such use.
            ("src/ui/frame/Pin.cpp", "const QImage pin(QStringLiteral(\":/png/252.png\"));\n"
                                     "QPixmap strip(\":/png/228.png\");\n"
                                     "setWindowIcon(QIcon(QStringLiteral(\":/png/303.png\")));\n"
                                     "QImage image(width, height, QImage::Format_ARGB32);\n"
                                     "return QIcon(pixmap.scaled(16, 16));\n"
                                     "if (stop.load(std::memory_order_relaxed) || done.load())\n"
                                     "// QImageReader would read it here\n", None),
            ("src/platform/qt/ImageOfThisProgram.cpp", "const QVariant held = data.imageData();\n", None),
            # Tests may read pictures with Qt to check what the program drew.
            ("tests/controls/html/PictureTest.cpp", "const QImage expected = QImage(path);\n", None),
        ]
        self.expect_faults(base, cases)

    def test_check_holds_the_architecture_page_to_the_tables(self):
        with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as handle:
            page = handle.read()
        rows = page.splitlines()
        model_row = next(row for row in rows if row.startswith("|  | `geo/model` |"))
        dem_row = next(row for row in rows if row.startswith("|  | `raster/dem` |"))
        model_line, dem_line = rows.index(model_row) + 1, rows.index(dem_row) + 1
        cases = [
            # (what the page becomes, expected fault or None)
            (page, None),
            (page.replace(model_row + "\n", ""),
             f"docs/architecture.md:{model_line}: missing, as the tables make it: {model_row}"),
            (page.replace(dem_row, dem_row.replace("elevation models", "elevation grids")),
             f"docs/architecture.md:{dem_line}: not made by the tables: |  | `raster/dem` | elevation grids |"),
            (page.replace(dem_row, dem_row + "\n|  | `raster/relief` | relief shading |"),
             f"docs/architecture.md:{dem_line + 1}: not made by the tables: |  | `raster/relief` | relief shading |"),
            (page.replace("\n", "\r\n"), "docs/architecture.md:1: differs in its line ends"),
            (None, "docs/architecture.md: cannot be read"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                files = {"src/geo/base/Text.h": "#pragma once\n"}
                if text is not None:
                    files["docs/architecture.md"] = text
                tree = self.make_tree(files)
                result = run(tree, "--check")
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(expected, result.stdout)
                # Without --check the page is not the include check's business.
                self.assertEqual(run(tree).returncode, 0)

    def test_unknown_options_and_missing_roots_are_refused(self):
        tree = self.make_tree({"src/geo/base/Text.h": "#pragma once\n"})
        for arguments in (["--chek", tree], [tree, "--check", "--page"], [os.path.join(tree, "missing")],
                          ["--check", os.path.join(tree, "missing")], [tree, tree]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([sys.executable, SCRIPT, *arguments], capture_output=True, text=True)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
