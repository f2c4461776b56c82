// img_decode PATH...
// Decodes every object of every level of every tile of each Garmin IMG file,
// with positions and labels, and every road of the road indexes. Prints per
// file one line per level, "level L: points P lines N polygons G", and a
// last line "total: points P lines N polygons G roads R" (indexed and
// extended objects counted with their kind). Time, objects per second, time
// per byte (elapsed and of the CPU, which other programs on a busy machine do
// not inflate) and the heap allocations made while decoding go to standard
// error.
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnCursor.h"
#include "platform/files/PathBytes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace {

// Counts calls to the replaced operator new below, from whichever thread makes them, hence atomic.
// It is never reset, so main takes the difference of two readings.
std::atomic<std::size_t> g_allocations{0};

struct Counts {
    std::size_t points = 0, lines = 0, polygons = 0;
};

// CPU time of the calling thread in seconds.
double ThreadCpuSeconds()
{
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Whole seconds and nanoseconds are joined, so 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

// Replaces the global allocator for the whole program, so allocations by the standard containers
// are counted as well. Direct malloc calls are not.
void* operator new(std::size_t size)
{
    ++g_allocations;
    // malloc may return null for a size of 0, which would look like exhausted memory here, so one
    // byte is requested instead.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the operator new above comes from malloc, so it has to go back through free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form must be replaced too, since the compiler may call it when it knows the size. free
// does not need the size.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: img_decode PATH...\n");
        return 2;
    }
    int status = 0;
    for (int a = 1; a < argc; ++a) {
        const char* path = argv[a];
        GarminImgFileComplete image;
        if (!image.Open(PathToWide(path))) {
            std::printf("%s: refused\n", path);
            // A refused file makes the exit status 1, but the remaining paths are still processed.
            status = 1;
            continue;
        }
        std::vector<std::unique_ptr<GarminSubImage>> tiles;
        // The tiles are created before the clock starts, so opening the file and building them
        // stay out of the measured time.
        for (auto f = image.CreateFactory(); f->IsValid(); f->Next()) {
            if (auto tile = f->CreateSubImage())
                tiles.push_back(std::move(tile));
        }
        Counts levels[TreFile::LevelCount];
        std::size_t roads = 0;
        std::vector<GarminPosition> points(4096);
        std::vector<GarminPosition> roadPoints;
        // The buffers get their room before the allocation count is read, so this setup is not
        // charged to the decoding.
        roadPoints.reserve(1 << 16);
        GarminLabel label;
        label.text.reserve(256);
        // Sums something from each decoded result and is printed at the end, so the compiler
        // cannot drop the decoding as unused.
        double checksum = 0;
        const std::size_t allocationsBefore = g_allocations.load();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        for (const auto& tile : tiles) {
            const TreFile* tre = tile->GetTre();
            if (!tre)
                continue;
            for (unsigned level = 0; level < TreFile::LevelCount; ++level) {
                if (!tre->HasLevel(level))
                    continue;
                Counts& c = levels[level];
                for (unsigned i = 0; i < tre->GetSubdivisionCount(level); ++i) {
                    RgnCursor cursor;
                    for (bool more = cursor.BeginPoints(*tile, level, i); more; more = cursor.Next()) {
                        GarminPosition p;
                        if (cursor.Object().GetPoint(p, &label))
                            checksum += p.lat + static_cast<double>(label.text.size());
                        // The point counts even when GetPoint yields no position.
                        ++c.points;
                    }
                    for (int kind = 0; kind < 2; ++kind) {
                        bool more = kind == 0 ? cursor.BeginPolylines(*tile, level, i) : cursor.BeginPolygons(*tile, level, i);
                        for (; more; more = cursor.Next()) {
                            const RgnObject& o = cursor.Object();
                            std::size_t n = kind == 0 ? o.GetPolylinePoints(points.data(), points.size(), &label)
                                                      : o.GetPolygonPoints(points.data(), points.size(), &label);
                            // A result above the buffer size means the points did not fit, so the
                            // object is decoded again into a larger buffer. With 4096 slots and n
                            // = 5000 the buffer grows to 10000, and it stays that large for later
                            // objects of this file.
                            if (n > points.size()) {
                                points.resize(n * 2);
                                n = kind == 0 ? o.GetPolylinePoints(points.data(), points.size(), &label)
                                              : o.GetPolygonPoints(points.data(), points.size(), &label);
                            }
                            // Without this check an object with no points would index at n - 1,
                            // which wraps around for an unsigned 0.
                            if (n > 0)
                                checksum += points[n - 1].lon + static_cast<double>(label.text.size());
                            ++(kind == 0 ? c.lines : c.polygons);
                        }
                    }
                }
            }
            // Roads belong to the tile and not to a level, so they are walked once, after the
            // level loop.
            for (NetRoadIndexCursor index(*tile, 0); index.IsValid(); index.Next()) {
                // Index entries with a road value of zero are skipped and not counted.
                if (!index.GetRoad())
                    continue;
                NetRoad road(*tile, index.GetRoad());
                tile->GetLblFile().GetLabel(label, index.GetLabelOffset(), LblFile::LabelKind::Text);
                // Clearing keeps the capacity, so the next road reuses the memory.
                roadPoints.clear();
                road.GetPolylines(roadPoints, 0);
                checksum += static_cast<double>(roadPoints.size());
                ++roads;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
        const std::size_t allocations = g_allocations.load() - allocationsBefore;
        Counts total;
        for (unsigned level = 0; level < TreFile::LevelCount; ++level) {
            const Counts& c = levels[level];
            // Levels without any object get no output line.
            if (c.points + c.lines + c.polygons == 0)
                continue;
            std::printf("level %u: points %zu lines %zu polygons %zu\n", level, c.points, c.lines, c.polygons);
            total.points += c.points;
            total.lines += c.lines;
            total.polygons += c.polygons;
        }
        std::printf("total: points %zu lines %zu polygons %zu roads %zu\n", total.points, total.lines, total.polygons,
            roads);
        struct stat st {};
        ::stat(path, &st);
        // Roads are left out of this number, although their time and allocations are part of the
        // measured totals.
        const std::size_t objects = total.points + total.lines + total.polygons;
        const double bytes = static_cast<double>(st.st_size);
        // Timings vary between runs, so they go to standard error and standard output holds only
        // the counts. For example, 0.5 s over 100,000,000 bytes prints as 5.00 ns/byte.
        std::fprintf(stderr,
            "%s: %.1f ms (CPU %.1f ms), %.0f objects/s, %.2f ns/byte (CPU %.2f ns/byte), %zu allocations while "
            "decoding (%.4f per object), check %g\n",
            path, seconds * 1e3, cpuSeconds * 1e3, objects / seconds, seconds * 1e9 / bytes, cpuSeconds * 1e9 / bytes,
            allocations, objects ? static_cast<double>(allocations) / static_cast<double>(objects) : 0.0, checksum);
    }
    return status;
}
