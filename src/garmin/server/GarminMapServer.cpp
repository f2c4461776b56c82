#include "garmin/server/GarminMapServer.h"

#include "garmin/typ/TypFile.h"
#include "garmintools/routedump/GpxQueueDump.h"
#include "garmintools/router/RoadAttributesReader.h"
#include "platform/memory/AnonymousPages.h"
#include "platform/memory/PrefaultQueue.h"

#include <QCoreApplication>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr auto PaintBudget = std::chrono::milliseconds(50);
// How long the render thread keeps the label layer with no render to follow.
constexpr auto LabelLayerKeptFor = std::chrono::milliseconds(500);

// A render leaves megabytes freed in the render thread's part of the heap
// (label candidates, texts, shapes), which the allocator keeps unless told;
// once the render has been handed over, they go back to the system when
// they are more than the next render of a dense map takes up again. Less
// is kept: giving it back costs a call into the system per freed block and
// the next render a page fault per page (a sixth of a dense town's render).
void ReturnFreedMemory()
{
#ifdef __GLIBC__
    constexpr std::size_t KeptFreeBytes = std::size_t{4} << 20;
    if (::mallinfo2().fordblks > KeptFreeBytes)
        ::malloc_trim(0);
#endif
}

// A transparent picture for the render on pages of its own: a 1920 x 1080
// picture is 8 MB, which the heap would hand out page by page (some 2,000
// faults at its first fill); on huge pages it takes a few. The pages are
// zero when made, which is transparent in the premultiplied format, and
// PrefaultQueue's thread faults them in, so that neither the thread making
// the picture nor the render's first strokes pay for fresh memory.
QImage MakeCanvas(int width, int height)
{
    const std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4;
    auto* pages = new AnonymousPages(bytesPerLine * static_cast<std::size_t>(height));
    if (pages->Empty()) {
        delete pages;
        QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        return canvas;
    }
    PrefaultQueue::Queue(pages->Data(), pages->Size());
    return QImage(pages->Data(), width, height, static_cast<qsizetype>(bytesPerLine),
                  QImage::Format_ARGB32_Premultiplied,
                  [](void* block) {
                      auto* pages = static_cast<AnonymousPages*>(block);
                      PrefaultQueue::Forget(pages->Data());
                      delete pages;
                  },
                  pages);
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

GarminMapServer::GarminMapServer()
{
    map_.AddSetListener(&routerListener_);
    map_.AddSetListener(&indexListener_);
    router_.SetQueueDumpWriter(&WriteQueueDumpAsGpx);
    // A request that runs out of memory says so on the user-interface
    // thread; its worker goes on and ends the request.
    router_.SetMemoryNotice([this](const std::wstring& text) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [notice = memoryNotice_, text] {
                if (notice)
                    notice(text);
            }, Qt::QueuedConnection);
    });
}

RouteResult GarminMapServer::Route(const double from[2], const double to[2], IPathProfile* profile,
    RouteContinueCallback callback, void* user)
{
    if (!profile)
        return RouteResult(RouteStatus::Failed);
    return routeMap_.FindRoute(GarminPosition{from[0], from[1]}, GarminPosition{to[0], to[1]}, *profile, callback,
        user);
}

void GarminMapServer::SetRoutingDiagnostics(std::uint64_t frameBytes, const std::wstring& dumpBase)
{
    router_.SetFrameBudget(frameBytes);
    router_.SetDumpBase(dumpBase);
}

GarminMapServer::~GarminMapServer()
{
    StopThread();
    map_.Close();
}

const std::wstring& GarminMapServer::GetTypeId() const
{
    static const std::wstring id = TypeId;
    return id;
}

std::vector<GarminMapServer::LevelStep> GarminMapServer::MakeLevelTable(unsigned levelCount)
{
    std::vector<LevelStep> table;
    if (levelCount == 0)
        return table;
    table.push_back({2100000, levelCount - 1});
    for (unsigned i = 1; i < levelCount; ++i) {
        const unsigned level = levelCount - 1 - i;
        const double x = 6.0 * level / (levelCount - 1);
        table.push_back({static_cast<int>(2100.0 * std::pow(10.0, 0.069 * x * x + 0.08 * x)), level});
    }
    return table;
}

bool GarminMapServer::OpenMap(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap)
{
    StopThread();
    const bool opened = map_.Open(specification, tileFilter, styleFromMap);
    if (opened) {
        title_ = specification;
        const unsigned count = map_.GetDeepestLevel() + 1;
        if (levels_.size() != count)
            levels_ = MakeLevelTable(count);
    }
    if (map_.IsOpen()) {
        StartThread();
        PrepareCanvas();
    }
    return opened;
}

void GarminMapServer::SetClientRect(const Rect& rect)
{
    ProjMapServer::SetClientRect(rect);
    PrepareCanvas();
}

void GarminMapServer::PrepareCanvas()
{
    const Rect client = GetClientRect();
    if (!map_.IsOpen() || client.Width() <= 0 || client.Height() <= 0)
        return;
    std::lock_guard lock(mutex_);
    // Once a picture was asked for, its job makes the picture it needs.
    if (hasJob_ || state_ != Idle || (canvas_.width() == client.Width() && canvas_.height() == client.Height()))
        return;
    canvas_ = MakeCanvas(client.Width(), client.Height());
    canvasClear_ = true;
}

void GarminMapServer::Close()
{
    StopThread();
    map_.Close();
    title_.clear();
}

void GarminMapServer::StartThread()
{
    std::lock_guard lock(mutex_);
    state_ = Idle;
    hasJob_ = false;
    complete_ = false;
    ended_ = true;
    thread_ = std::thread([this] { ThreadMain(); });
}

void GarminMapServer::StopThread()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        state_ = Stop;
        abandon_ = true;
    }
    changed_.notify_all();
    thread_.join();
    std::lock_guard lock(mutex_);
    state_ = Idle;
    abandon_ = false;
    hasJob_ = false;
    complete_ = false;
    ended_ = true;
}

void GarminMapServer::AbandonRender()
{
    std::unique_lock lock(mutex_);
    if (state_ != Running && state_ != Pending)
        return;  // a finished picture stays in the cache
    abandon_ = true;
    changed_.wait(lock, [this] { return state_ != Running; });
    if (state_ == Pending)
        state_ = Idle;
    hasJob_ = false;
    complete_ = false;
    ended_ = true;
    abandon_ = false;
}

namespace {

// Lets go of the picture between two objects, so that a paint can copy it,
// and yields now and then: the thread cannot run above normal priority. It
// yields at once when a paint waits for the picture (the lock is not fair),
// else once a millisecond: a yield is a call into the system, and one every
// few objects cost a tenth of a dense map's render.
class ThreadHooks : public GarminMap::RenderHooks {
public:
    ThreadHooks(std::unique_lock<std::mutex>& blit, const std::atomic<int>& waiting, std::function<bool()> stop,
                std::function<void(std::vector<MapLabel>*)> labels)
        : blit_(blit), waiting_(waiting), stop_(std::move(stop)), labels_(std::move(labels))
    {
    }
    bool Stop() override
    {
        blit_.unlock();
        if (waiting_.load(std::memory_order_relaxed) > 0) {
            std::this_thread::yield();
        } else if (++objects_ % 20 == 1) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastYield_ >= YieldInterval) {
                lastYield_ = now;
                std::this_thread::yield();
            }
        }
        const bool stop = stop_();
        blit_.lock();
        return stop;
    }
    void FirstStage(std::vector<MapLabel> pointLabels) override
    {
        labels_(&pointLabels);
        blit_.unlock();
        std::this_thread::yield();
        blit_.lock();
    }
    void LabelsDrawn() override { labels_(nullptr); }

private:
    static constexpr auto YieldInterval = std::chrono::milliseconds(1);

    std::unique_lock<std::mutex>& blit_;
    const std::atomic<int>& waiting_;
    std::function<bool()> stop_;
    std::function<void(std::vector<MapLabel>*)> labels_;
    unsigned objects_ = 0;
    std::chrono::steady_clock::time_point lastYield_ = std::chrono::steady_clock::now();
};

} // namespace

void GarminMapServer::ThreadMain()
{
    map_.KeepShapedTexts(true);
    for (;;) {
        MapViewState view;
        Rect client;
        unsigned level;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return state_ == Pending || state_ == Stop; };
            // The label layer a render keeps serves renders that follow one
            // another (a pan, a zoom); a map left standing gives it back.
            if (map_.HasKeptLabelLayer() && !changed_.wait_for(lock, LabelLayerKeptFor, ready)) {
                lock.unlock();
                map_.ForgetLabelLayer();
                lock.lock();
                ++labelLayerReleases_;
                changed_.notify_all();
            }
            changed_.wait(lock, ready);
            if (state_ == Stop) {
                // Qt's fonts of the shaped texts belong to this thread.
                map_.KeepShapedTexts(false);
                return;
            }
            state_ = Running;
            abandon_ = false;
            view = jobView_;
            client = job_.client;
            level = job_.level;
        }
        if (!snapshot_) {
            snapshot_ = std::make_unique<ProjMapServer>();
            snapshot_->SetProjection(initText_.empty() ? nullptr : initText_.c_str(), lonMin_, lonMax_, latMin_, latMax_);
        }
        snapshot_->SetClientRect(client);
        snapshot_->SetViewState(view);
        bool finished = false;
        {
            std::unique_lock blit(blit_);
            ThreadHooks hooks(
                blit, blitWaiting_,
                [this] {
                    if (const int delay = objectDelay_.load(); delay > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    std::lock_guard lock(mutex_);
                    return abandon_ || state_ == Stop;
                },
                [this](std::vector<MapLabel>* labels) {
                    // Made and let go of outside the lock: the paint waits for it.
                    std::shared_ptr<const std::vector<MapLabel>> shared =
                        labels ? std::make_shared<const std::vector<MapLabel>>(std::move(*labels)) : nullptr;
                    {
                        std::lock_guard lock(mutex_);
                        if (labels) {
                            firstStage_ = true;
                            times_.firstStage = Milliseconds(jobStart_);
                        }
                        firstLabels_.swap(shared);
                    }
                    changed_.notify_all();
                });
            // The positions of the render are this view's pixels.
            QPainter painter(&canvas_);
            painter.translate(-client.left, -client.top);
            GarminMap::Job job;
            job.client = client;
            job.level = level;
            double lon0, lat0, lon1, lat1;
            const double cx = (client.left + client.right) / 2.0, cy = (client.top + client.bottom) / 2.0;
            if (snapshot_->PixelToGeo(cx, cy, &lon0, &lat0, true) && snapshot_->PixelToGeo(cx + 2, cy + 2, &lon1, &lat1, true))
                job.step = TypPosition{std::fabs(lat1 - lat0), std::fabs(lon1 - lon0)};
            finished = map_.Render(painter, *snapshot_, job, &hooks);
        }
        {
            // Every end counts as the first stage's end too, so no paint
            // waits for a stage that never comes.
            std::lock_guard lock(mutex_);
            if (state_ == Running) {
                complete_ = finished && !abandon_;
                state_ = Idle;
                if (complete_)
                    times_.finished = Milliseconds(jobStart_);
            }
            firstStage_ = true;
            ended_ = true;
        }
        changed_.notify_all();
        ReturnFreedMemory();
    }
}

GarminMapServer::RenderTimes GarminMapServer::GetRenderTimes() const
{
    std::lock_guard lock(mutex_);
    return times_;
}

int GarminMapServer::GetLabelLayerReleases() const
{
    std::lock_guard lock(mutex_);
    return labelLayerReleases_;
}

void GarminMapServer::WaitForLabelLayerReleases(int count)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return labelLayerReleases_ >= count || state_ == Stop; });
}

int GarminMapServer::GetJobCount() const
{
    std::lock_guard lock(mutex_);
    return jobCount_;
}

void GarminMapServer::WaitForPicture()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !hasJob_ || ended_ || state_ == Stop; });
}

bool GarminMapServer::DrawNoMap(QPainter& painter)
{
    if (noMapText_.empty())
        return false;
    painter.save();
    if (noMapColour_ != 0xFF000000u)
        painter.setPen(QColor(static_cast<int>(noMapColour_ & 0xFF), static_cast<int>(noMapColour_ >> 8 & 0xFF),
                              static_cast<int>(noMapColour_ >> 16 & 0xFF)));
    const Rect& c = GetClientRect();
    painter.drawText(QRect(c.left, c.top, c.Width(), c.Height()), Qt::AlignCenter, QString::fromStdWString(noMapText_));
    painter.restore();
    return false;
}

double GarminMapServer::GetEffectiveScale() const
{
    const double product = GetScale() * GetZoomFactor();
    const Rect& c = GetClientRect();
    const double cx = (c.left + c.right) / 2.0, cy = (c.top + c.bottom) / 2.0;
    double lon1, lat1, lon2, lat2;
    if (!PixelToGeo(cx - 50, cy, &lon1, &lat1, true) || !PixelToGeo(cx + 50, cy, &lon2, &lat2, true))
        return product;
    const double rad = M_PI / 180.0;
    const double p1 = lat1 * rad, p2 = lat2 * rad, dl = (lon2 - lon1) * rad;
    const double a = std::cos(p2) * std::sin(dl);
    const double b = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    const double angle =
        std::atan2(std::sqrt(a * a + b * b), std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl));
    const double d = angle * 20001600.0 / M_PI;
    if (angle < 1e-14 || d >= 10000000.0)
        return product;
    return d * 1000.0 / (100.0 / 3.0);
}

void GarminMapServer::ChooseLevel()
{
    if (levelLock_)
        return;
    const double product = GetScale() * GetZoomFactor();
    if (product == lastProduct_)
        return;
    const double f = GetEffectiveScale();
    const double factor = std::pow(10.0, detail_ * 1.2 / 100.0);
    unsigned level = 15;
    for (const LevelStep& step : levels_) {
        if (f > std::trunc(step.threshold * factor))
            break;
        level = step.level;
    }
    level_ = level;
    lastProduct_ = product;
}

bool GarminMapServer::Draw(QPainter* painter, bool* incomplete)
{
    if (!painter)
        return false;
    const bool printing = incomplete == nullptr;
    if (!ProjMapServer::Draw(painter, nullptr))
        return false;
    if (!map_.IsOpen())
        return DrawNoMap(*painter);
    ChooseLevel();
    const Rect client = GetClientRect();
    if (printing) {
        // Synchronous, with this server's own conversions.
        AbandonRender();
        GarminMap::Job job;
        job.client = client;
        job.level = level_;
        map_.Render(*painter, *this, job);
        return true;
    }
    MapViewState view;
    ProjMapServer::GetViewState(view);
    ViewKey key;
    key.client = client;
    key.level = level_;
    key.product = GetScale() * GetZoomFactor();
    key.latitude = view.latitude;
    key.longitude = view.longitude;

    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    const bool unchanged = !redraw_ && hasJob_ && job_ == key;
    if (unchanged && complete_) {
        painter->drawImage(QPoint(client.left, client.top), canvas_);
        return true;
    }
    if (!unchanged) {
        redraw_ = false;
        if (state_ == Running)
            abandon_ = true;
        changed_.wait(lock, [this] { return state_ != Running; });
        job_ = key;
        jobView_ = view;
        // The picture's memory is kept from job to job while its size stays.
        if (canvas_.width() != client.Width() || canvas_.height() != client.Height())
            canvas_ = MakeCanvas(client.Width(), client.Height());
        else if (!canvasClear_)
            canvas_.fill(Qt::transparent);
        canvasClear_ = false;
        firstLabels_.reset();
        hasJob_ = true;
        firstStage_ = false;
        complete_ = false;
        ended_ = false;
        abandon_ = false;
        state_ = Pending;
        ++jobCount_;
        jobStart_ = start;
        times_ = {};
        changed_.notify_all();
        // The first stage only reads the points; its end is waited for
        // however long it takes, then the rest of the 50 ms.
        changed_.wait(lock, [this] { return firstStage_ || ended_; });
        changed_.wait_until(lock, start + PaintBudget, [this] { return complete_ || ended_; });
    }
    *incomplete = !complete_;
    if (complete_) {
        painter->drawImage(QPoint(client.left, client.top), canvas_);
        return true;
    }
    const std::shared_ptr<const std::vector<MapLabel>> labels = firstLabels_;
    lock.unlock();

    // The picture as far as it is drawn, with the point labels over it.
    ++blitWaiting_;
    std::unique_lock blit(blit_);
    --blitWaiting_;
    const QImage partial(canvas_.constBits(), canvas_.width(), canvas_.height(), canvas_.bytesPerLine(), canvas_.format());
    painter->drawImage(QPoint(client.left, client.top), partial);
    if (labels && !labels->empty()) {
        painter->save();
        map_.DrawLabels(*painter, *labels, false);
        painter->restore();
    }
    return true;
}

// The tip reads the map with its own decode buffer, beside a running render.
bool GarminMapServer::GetToolTip(const Point& clientPoint, std::wstring& text)
{
    if (!map_.IsOpen())
        return false;
    return map_.GetToolTip(*this, GetClientRect(), level_, clientPoint, text);
}

bool GarminMapServer::GetItemInfo(const Point& clientPoint, std::wstring& text) const
{
    text.clear();
    return map_.IsOpen() && map_.GetItemInfo(*this, GetClientRect(), level_, clientPoint, text, &ReadRoadAttributes);
}

void GarminMapServer::Refresh()
{
    std::lock_guard lock(mutex_);
    redraw_ = true;
}

bool GarminMapServer::SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin, double latMax)
{
    AbandonRender();
    if (!ProjMapServer::SetProjection(initText, lonMin, lonMax, latMin, latMax))
        return false;
    initText_ = initText ? initText : L"";
    lonMin_ = lonMin, lonMax_ = lonMax, latMin_ = latMin, latMax_ = latMax;
    snapshot_.reset();
    Refresh();
    return true;
}

bool GarminMapServer::GetName(std::wstring& name) const
{
    std::wstring base;
    if (!ProjMapServer::GetName(base))
        return false;
    const std::size_t end = base.find_first_of(L"\r\n\t");
    std::wstring kind = base.substr(0, end);
    if (kind.empty())
        kind = L"unknown projection";
    wchar_t text[512];
    std::swprintf(text, 512, L"Garmin Maps (%ls,D%u,L%u)", kind.c_str(), detail_, level_);
    name = text;
    return true;
}

bool GarminMapServer::GetInfo(MapInfo& info) const
{
    if (!ProjMapServer::GetInfo(info))
        return false;
    std::wstring names, note;
    map_.GetMapNames(names, note);
    info.name = names;
    info.note = note;
    info.path = title_;
    info.width = 0;
    info.height = 0;
    info.scale = GetScale();
    info.bitsPerPixel = 24;
    return true;
}

bool GarminMapServer::SetViewState(const MapViewState& state)
{
    const unsigned detail = state.serverWord & 0xFF;
    const bool withLevel = (state.serverWord >> 31 & 1u) != 0;
    const unsigned level = state.serverWord >> 16 & 0xFF;
    if (detail > 100 || (withLevel && level > 15))
        return false;
    const unsigned oldDetail = detail_, oldLevel = level_;
    detail_ = detail;
    if (withLevel)
        level_ = level;
    if (!ProjMapServer::SetViewState(state)) {
        detail_ = oldDetail;
        level_ = oldLevel;
        return false;
    }
    if (withLevel)
        lastProduct_ = GetScale() * GetZoomFactor();
    return true;
}

bool GarminMapServer::GetViewState(MapViewState& state) const
{
    if (!ProjMapServer::GetViewState(state))
        return false;
    state.serverWord = detail_ | level_ << 16 | 1u << 31;
    return true;
}

bool GarminMapServer::SetLevel(unsigned level)
{
    if (level > 15)
        return false;
    if (level != level_) {
        level_ = level;
        Refresh();
    }
    return true;
}

bool GarminMapServer::SetLevelLock(bool on)
{
    const bool previous = levelLock_;
    levelLock_ = on;
    if (!on)
        Refresh();
    return previous;
}

bool GarminMapServer::SetDetail(unsigned detail)
{
    if (detail > 100)
        return false;
    if (detail != detail_) {
        detail_ = detail;
        lastProduct_ = 0.0;
        Refresh();
    }
    return true;
}

// Styles change only while no render runs.
bool GarminMapServer::LoadTypFile(const std::wstring& path)
{
    AbandonRender();
    TypFile file;
    if (!file.Open(path) || !map_.GetTyp().Load(file))
        return false;
    Refresh();
    return true;
}

bool GarminMapServer::SetTypFilter(const std::wstring& text)
{
    AbandonRender();
    if (!map_.GetTyp().SetTypFilter(text))
        return false;
    Refresh();
    return true;
}

bool GarminMapServer::SetFontScale(double scale)
{
    AbandonRender();
    if (!map_.GetTyp().SetFontScale(scale))
        return false;
    Refresh();
    return true;
}

void GarminMapServer::ShowPointLabels(bool on)
{
    AbandonRender();
    map_.pointLabels = on;
    Refresh();
}

void GarminMapServer::ShowPolygonLabels(bool on)
{
    AbandonRender();
    map_.polygonLabels = on;
    Refresh();
}

void GarminMapServer::ShowPolylineLabels(bool on)
{
    AbandonRender();
    map_.polylineLabels = on;
    Refresh();
}

void GarminMapServer::ShowTypIdInTips(bool on)
{
    map_.typeIdInTips = on;
    Refresh();
}

void GarminMapServer::ShowSubdivisions(bool on, const std::wstring& hotAreaText)
{
    AbandonRender();
    map_.ShowSubdivisions(on, hotAreaText);
    Refresh();
}
