/*
 * Checks in which order and to whom a broadcaster delivers an update, and how registration ties a
 * listener to a document. The recording receivers append to one shared log, so a whole broadcast
 * is compared with a single list. A receiver can also run a callback while it is being notified,
 * which is how the tests veto a close or change the registrations in the middle of a broadcast.
 * The log only grows by itself, so it is cleared before a later broadcast is compared.
 */
#include "app/core/UpdateBroadcaster.h"

#include "app/core/ExView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every call of every receiver, as "name:code".
using CallLog = std::vector<std::string>;

// The code is logged as its number, so the expected strings also pin the enum values: SelectItem
// sent to view1 gives "view1:27".
std::string Entry(const std::string& name, HintCode code)
{
    return name + ":" + std::to_string(static_cast<int>(code));
}

class RecordingView : public UpdateReceiver {
public:
    RecordingView(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // The call is logged before the callback runs, so the entry is there whatever the callback
    // does to the registrations.
    void OnUpdate(UpdateReceiver* /*sender*/, HintCode code, CUpdateHint* hint) override
    {
        m_log.push_back(Entry(m_name, code));
        lastHint = hint;
        if (react)
            react(hint);
    }
    // Borrowed and compared by address only. It may outlive the hint it points to, so it must not
    // be dereferenced later.
    CUpdateHint* lastHint = nullptr;
    // Optional; an empty function is skipped. It gets the sender's own hint, so what it writes
    // there is visible to the sender after the broadcast.
    std::function<void(CUpdateHint*)> react;

private:
    CallLog& m_log;
    std::string m_name;
};

// Records like RecordingView, but as a CExView it also knows its document and drops its
// registration when destroyed.
class RecordingListener : public CExView {
public:
    RecordingListener(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnUpdate(UpdateReceiver* /*sender*/, HintCode code, CUpdateHint* hint) override
    {
        m_log.push_back(Entry(m_name, code));
        lastHint = hint;
        if (react)
            react(hint);
    }
    // Counted instead of logged, so that registering a listener leaves no entry among those of the
    // broadcasts.
    void OnInitialUpdate() override { ++initialUpdates; }
    int initialUpdates = 0;
    CUpdateHint* lastHint = nullptr;
    std::function<void(CUpdateHint*)> react;

private:
    CallLog& m_log;
    std::string m_name;
};

// The document is only an identity here; it is never dereferenced.
int g_documentToken;
// A unique non-null address is enough to tell an attached listener from a detached one, whose
// document is null.
CAppDoc* const kDocument = reinterpret_cast<CAppDoc*>(&g_documentToken);

// Two views and two listeners, registered in that order.
class BroadcastFixture : public ::testing::Test {
protected:
    BroadcastFixture()
    {
        broadcaster.AddView(&view1);
        broadcaster.AddView(&view2);
        broadcaster.AddListener(&pane1);
        broadcaster.AddListener(&pane2);
    }

    // The order of the members matters. The log comes first because the receivers keep a reference
    // to it, and the broadcaster comes last so that it is destroyed first, while its receivers
    // still exist.
    CallLog log;
    RecordingView view1{log, "view1"};
    RecordingView view2{log, "view2"};
    RecordingListener pane1{log, "pane1"};
    RecordingListener pane2{log, "pane2"};
    UpdateBroadcaster broadcaster{kDocument};
};

TEST_F(BroadcastFixture, ReachesEveryOtherReceiverOnceViewsFirst)
{
    struct Case {
        UpdateReceiver* sender;
        CallLog expected;
    };
    // The sender is left out wherever it stands in the order, and a null sender leaves out nobody.
    // The others keep their order, views before listeners.
    const Case cases[] = {
        {nullptr, {"view1:27", "view2:27", "pane1:27", "pane2:27"}},
        {&view1, {"view2:27", "pane1:27", "pane2:27"}},
        {&view2, {"view1:27", "pane1:27", "pane2:27"}},
        {&pane1, {"view1:27", "view2:27", "pane2:27"}},
        {&pane2, {"view1:27", "view2:27", "pane1:27"}},
    };
    for (const Case& c : cases) {
        log.clear();
        CUpdateHint hint;
        broadcaster.UpdateAllViews(c.sender, HintCode::SelectItem, &hint);
        EXPECT_EQ(log, c.expected);
    }
    // The hint reaches the receivers as it is.
    CUpdateHint hint(nullptr, 7);
    broadcaster.UpdateAllViews(nullptr, HintCode::ShowPoint, &hint);
    EXPECT_EQ(view1.lastHint, &hint);
    EXPECT_EQ(pane2.lastHint, &hint);
    // A null hint is passed on too. It has to replace the pointer stored by the previous
    // broadcast, so this also shows that the call was made.
    broadcaster.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(pane2.lastHint, nullptr);
}

TEST_F(BroadcastFixture, AnyReceiverCanVetoClosing)
{
    // The hint starts at 1, which means agreement. A receiver objects by writing 0, and since the
    // others leave the value alone, one objection survives to the end, even if it came first.
    auto veto = [](CUpdateHint* hint) { hint->value = 0; };
    auto agree = [](CUpdateHint*) {};
    struct Case {
        const char* vetoing;
        int expected;
    };
    const Case cases[] = {{"", 1}, {"view1", 0}, {"view2", 0}, {"pane1", 0}, {"pane2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vetoing);
        // All four callbacks are set in each round, so a veto from the previous round cannot
        // linger.
        view1.react = std::string(c.vetoing) == "view1" ? veto : agree;
        view2.react = std::string(c.vetoing) == "view2" ? veto : agree;
        pane1.react = std::string(c.vetoing) == "pane1" ? veto : agree;
        pane2.react = std::string(c.vetoing) == "pane2" ? veto : agree;
        CUpdateHint hint(nullptr, 1);
        broadcaster.UpdateAllViews(nullptr, HintCode::QueryClose, &hint);
        EXPECT_EQ(hint.value, c.expected);
    }
}

TEST_F(BroadcastFixture, RegisteringTwiceKeepsOneEntry)
{
    // The fixture's constructor has already registered pane1, which accounts for the first initial
    // update.
    EXPECT_EQ(pane1.initialUpdates, 1);
    EXPECT_EQ(pane1.GetDocument(), kDocument);
    // Registering again repeats the initial update but adds no second entry, so the broadcast
    // below still reaches pane1 once.
    broadcaster.AddListener(&pane1);
    EXPECT_EQ(pane1.initialUpdates, 2);
    broadcaster.AddView(&view1);

    log.clear();
    broadcaster.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(log, (CallLog{"view1:0", "view2:0", "pane1:0", "pane2:0"}));
    // The listeners are not part of this list, and the repeated view keeps its first position.
    EXPECT_EQ(broadcaster.GetViews(), (std::vector<UpdateReceiver*>{&view1, &view2}));
}

TEST_F(BroadcastFixture, RemovedReceiversGetNothing)
{
    broadcaster.RemoveListener(&pane1);
    broadcaster.RemoveView(&view2);
    // Removal clears the document of the removed listener alone.
    EXPECT_EQ(pane1.GetDocument(), nullptr);
    EXPECT_EQ(pane2.GetDocument(), kDocument);

    log.clear();
    broadcaster.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(log, (CallLog{"view1:0", "pane2:0"}));

    // Removing again, or removing what was never added, changes nothing.
    RecordingListener stranger(log, "stranger");
    broadcaster.RemoveListener(&pane1);
    broadcaster.RemoveListener(&stranger);
    broadcaster.RemoveListener(nullptr);
    log.clear();
    broadcaster.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(log, (CallLog{"view1:0", "pane2:0"}));
}

TEST_F(BroadcastFixture, ListenerUnregistersWhenDestroyed)
{
    auto pane = std::make_unique<RecordingListener>(log, "pane3");
    broadcaster.AddListener(pane.get());
    // Nobody calls RemoveListener here. The destructor has to do it, or the next broadcast would
    // call through a dangling pointer.
    pane.reset();

    log.clear();
    broadcaster.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(log, (CallLog{"view1:0", "view2:0", "pane1:0", "pane2:0"}));
}

TEST(UpdateBroadcaster, DestroyedDocumentLetsItsListenersGo)
{
    CallLog log;
    // Declared outside the block so that it outlives the broadcaster, whose destructor must reset
    // the pane's document.
    RecordingListener pane(log, "pane");
    {
        auto broadcaster = std::make_unique<UpdateBroadcaster>(kDocument);
        broadcaster->AddListener(&pane);
        EXPECT_EQ(pane.GetDocument(), kDocument);
    }
    EXPECT_EQ(pane.GetDocument(), nullptr);

    // Unregistering from another document does nothing; the pane's own
    // destructor does not reach the destroyed one.
    UpdateBroadcaster other(kDocument);
    other.RemoveListener(&pane);
    EXPECT_EQ(pane.GetDocument(), nullptr);
    EXPECT_EQ(pane.initialUpdates, 1);
}

TEST(UpdateBroadcaster, ListenerMovesToAnotherBroadcaster)
{
    CallLog log;
    RecordingListener pane(log, "pane");
    auto first = std::make_unique<UpdateBroadcaster>(nullptr);
    UpdateBroadcaster second(kDocument);
    first->AddListener(&pane);
    EXPECT_EQ(pane.GetDocument(), nullptr); // a broadcaster without a document
    // Registering with the second broadcaster takes the pane away from the first, which then has
    // nobody left to notify.
    second.AddListener(&pane);
    EXPECT_EQ(pane.GetDocument(), kDocument);

    first->UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_TRUE(log.empty());
    // Destroying the former broadcaster must not clear the document that the pane now has from the
    // second one.
    first.reset();
    EXPECT_EQ(pane.GetDocument(), kDocument);
    second.UpdateAllViews(nullptr, HintCode::All, nullptr);
    EXPECT_EQ(log, (CallLog{"pane:0"}));
}

TEST_F(BroadcastFixture, ReceiversMayChangeRegistrationsDuringBroadcast)
{
    auto pane3 = std::make_unique<RecordingListener>(log, "pane3");
    broadcaster.AddListener(pane3.get());
    RecordingListener late(log, "late");
    RecordingView lateView(log, "lateView");

    // view1 removes view2, deletes pane3 (which unregisters itself) and
    // registers a new view and listener; pane1 removes itself.
    view1.react = [&](CUpdateHint*) {
        broadcaster.RemoveView(&view2);
        pane3.reset();
        broadcaster.AddView(&lateView);
        broadcaster.AddListener(&late);
    };
    pane1.react = [&](CUpdateHint*) { broadcaster.RemoveListener(&pane1); };
    broadcaster.UpdateAllViews(nullptr, HintCode::PointsChanged, nullptr);
    // view2 and pane3 were registered when the broadcast began but are gone before their turn, so
    // they are skipped. pane1 removes itself during its own call, and pane2 after it is still
    // reached.
    EXPECT_EQ(log, (CallLog{"view1:32", "pane1:32", "pane2:32"}));

    // Those added during the broadcast are reached by the next one.
    view1.react = nullptr;
    // Without this reset the second broadcast would repeat the registration changes.
    pane1.react = nullptr;
    log.clear();
    broadcaster.UpdateAllViews(nullptr, HintCode::PointsChanged, nullptr);
    EXPECT_EQ(log, (CallLog{"view1:32", "lateView:32", "pane2:32", "late:32"}));
    // A plain view does not unregister itself. As a local it dies before the fixture's
    // broadcaster, which would otherwise keep a pointer to it, while the listener needs no such
    // call.
    broadcaster.RemoveView(&lateView);
}

TEST(CUpdateHint, ConstructorsLeaveUnnamedFieldsEmpty)
{
    int token = 0;
    const MetaItem item = MetaItem::OfPoint(reinterpret_cast<Waypoint*>(&token));
    const IndexSet children{2, 5};

    const CUpdateHint empty;
    EXPECT_TRUE(empty.item.IsNone());
    // Zero is a valid position, so -1 stands for no index.
    EXPECT_EQ(empty.index, -1);
    EXPECT_TRUE(empty.children.empty());
    EXPECT_EQ(empty.latitude, 0.0);
    EXPECT_EQ(empty.longitude, 0.0);
    EXPECT_EQ(empty.value, 0);
    EXPECT_EQ(empty.data, nullptr);

    const CUpdateHint ofItem(item);
    EXPECT_EQ(ofItem.item, item);
    EXPECT_EQ(ofItem.index, -1);
    EXPECT_TRUE(ofItem.children.empty());

    const CUpdateHint ofChildren(item, children);
    EXPECT_EQ(ofChildren.item, item);
    EXPECT_EQ(ofChildren.children, children);
    EXPECT_EQ(ofChildren.index, -1);

    // After an item the integer is the index; after a data pointer, as in ofData below, it is the
    // value.
    const CUpdateHint ofIndex(item, 3);
    EXPECT_EQ(ofIndex.index, 3);
    EXPECT_TRUE(ofIndex.children.empty());

    // Both numbers have an exact binary form, so comparing them with == is reliable.
    const CUpdateHint ofPosition(47.5, -11.25);
    EXPECT_EQ(ofPosition.latitude, 47.5);
    EXPECT_EQ(ofPosition.longitude, -11.25);
    EXPECT_TRUE(ofPosition.item.IsNone());
    EXPECT_EQ(ofPosition.value, 0);

    const CUpdateHint ofData(&token, 1);
    EXPECT_EQ(ofData.data, &token);
    EXPECT_EQ(ofData.value, 1);
    EXPECT_EQ(ofData.index, -1);
    EXPECT_EQ(ofData.latitude, 0.0);
}

} // namespace
