#pragma once

// A document on a fake user interface, with a scratch folder for its files.

#include "FakeDocUi.h"

#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "geo/base/TextConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace kvtest {

// A GPX 1.1 file with the given numbers of waypoints, routes (two points
// each) and tracks (one segment of two points each); names carry the tag.
inline std::string GpxText(const std::string& tag, int waypoints, int routes, int tracks)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (int i = 0; i < waypoints; ++i) {
        text += "<wpt lat=\"47." + std::to_string(i + 1) + "\" lon=\"8.5\"><name>" + tag + "-W" + std::to_string(i) +
                " with a name of some length</name></wpt>\n";
    }
    for (int i = 0; i < routes; ++i) {
        text += "<rte><name>" + tag + "-R" + std::to_string(i) +
                "</name><rtept lat=\"47.1\" lon=\"8.1\"/><rtept lat=\"47.2\" lon=\"8.2\"/></rte>\n";
    }
    for (int i = 0; i < tracks; ++i) {
        text += "<trk><name>" + tag + "-T" + std::to_string(i) +
                "</name><trkseg><trkpt lat=\"47.1\" lon=\"8.1\"/><trkpt lat=\"47.2\" lon=\"8.2\"/></trkseg></trk>\n";
    }
    return text + "</gpx>\n";
}

// Bytes no module recognises.
inline std::string RandomBytes(unsigned seed, std::size_t count = 4096)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    bytes[0] = '\x01'; // never '<' (XML) after white space
    return bytes;
}

inline void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

class DocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-doc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        doc = std::make_unique<CAppDoc>(profile, ui);
        ui.ProvideDialogs(doc->GetDialogs());
        doc->AddView(&view);
        doc->OnNewDocument();
        view.received.clear();
    }
    void TearDown() override
    {
        doc.reset();
        // A test may have given the profile a file here: its last write
        // lands before the folder goes, not into a folder half removed.
        profile.Flush();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    std::wstring WFile(const std::string& name) const { return Utf8ToWide(File(name)); }
    // Writes the file and returns its wide path.
    std::wstring Put(const std::string& name, std::string_view bytes) const
    {
        const std::string path = File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, bytes);
        return Utf8ToWide(path);
    }
    std::size_t CountEntries(const std::string& folder) const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }
    std::wstring UndoName() const
    {
        std::vector<Cmd*> cmds;
        doc->GetCmdProcessor().GetUndoCmds(cmds);
        return cmds.empty() ? L"<none>" : cmds.front()->GetName();
    }
    std::size_t UndoCount() const
    {
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }
    std::size_t Items() const
    {
        const ProjectContent& p = doc->GetProject();
        return p.waypoints.size() + p.routes.size() + p.tracks.size();
    }

    Profile profile; // no store: reads give the defaults
    FakeDocUi ui;
    RecordingView view;
    std::unique_ptr<CAppDoc> doc;
    std::string m_dir;
};

} // namespace kvtest
