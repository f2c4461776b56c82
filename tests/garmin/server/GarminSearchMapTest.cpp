// The Garmin maps as the search page reaches them through update hint 42:
// the search face when asked for it, the route map otherwise.
#include "garmin/server/GarminMapFamily.h"

#include "app/settings/AppSettings.h"
#include "garmin/set/GarminFindHelper.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/router/IGarminRouteMap.h"
#include "garmintools/search/GarminIndexListener.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "garmintools/search/IGarminSearchMap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// Collects the label of every hit in the order reported. It switches off no kind and no area, so
// the texts depend on the map and on MatchObject alone.
class Texts : public GarminFindHelper {
public:
    std::vector<std::wstring> texts;
    bool IsFarther(const GarminPosition&, const GarminPosition&) override { return false; }
    bool IsCancelled() override { return false; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring& label) override
    {
        // The label has to begin with the text: "Diner 1", "Diner 10" and "Diner 199" match,
        // "Diner 2" does not.
        return label.find(L"Diner 1") == 0;
    }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned, Kind, std::uint64_t, const GarminPosition&, const std::wstring& label, const void*) override
    {
        texts.push_back(label);
        return true;
    }
};

} // namespace

// One server is asked for both faces in turn and then given a second map, so the last checks also
// show that the first map's index is gone.
TEST(GarminSearchMapTest, HintFortyTwoHandsOutTheSearchFaceWhenAsked)
{
    GarminMapViewServer server;
    AppSettings settings;
    settings.GarminMap.mapPath = Data("address_town.img");
    ASSERT_TRUE(server.ApplyMapSettings(settings, HintCode::GarminMaps, true, Rect{0, 0, 400, 400}));

    // The hint carries the question in and the answer out: AskForSearch goes in with a null
    // pointer, and the value 1 and the face's address come back.
    CUpdateHint ask(nullptr, IGarminSearchMap::AskForSearch);
    ASSERT_TRUE(server.AnswerQuery(HintCode::QueryGarminMap, ask));
    EXPECT_EQ(ask.value, 1);
    // The pointer has passed through void*, so its address is compared with the server's own
    // search map before it is used.
    auto* search = static_cast<IGarminSearchMap*>(ask.data);
    ASSERT_EQ(search, &server.GetSearchMap());
    EXPECT_TRUE(search->IsOpen());
    EXPECT_TRUE(search->HasIndex());

    // The same addresses as an index of the same map built directly.
    GarminIndex index;
    // The listener builds the index during Open and has to be added before it. The set is declared
    // after the listener and so is destroyed before it.
    GarminIndexListener listener(index);
    GarminMapSet set;
    set.AddListener(&listener);
    ASSERT_TRUE(set.Open(Data("address_town.img"), L"", false));
    // The texts are a full address, a country with city and street left empty, and an address in
    // another country.
    for (const wchar_t* text : {L"Testland, Testdorf, Weg 4", L"Testland, ,", L"Otherland, Fremdstadt, Markt 3"}) {
        GarminSearchQuery::AddressQuery q;
        ASSERT_TRUE(GarminSearchQuery::ParseAddress(text, q));
        // The collectors only grow, so each text needs a fresh pair.
        Texts viaServer, direct;
        search->FindAddresses(viaServer, q.country, q.city, q.street, q.houseNumber);
        index.FindAddresses(direct, q.country, q.city, q.street, q.houseNumber);
        // Two empty lists would be equal too, so a hit is required first. The comparison after it
        // covers the order of the hits as well.
        EXPECT_FALSE(viaServer.texts.empty());
        EXPECT_EQ(viaServer.texts, direct.texts);
    }
    Texts objects;
    EXPECT_TRUE(search->FindObjects(objects));
    EXPECT_EQ(objects.texts.size(), 111u);  // Diner 1, 10-19, 100-199

    // Not asked for: the route map, as before.
    CUpdateHint route;
    // A hint built without arguments does not carry AskForSearch and so gets the other face.
    ASSERT_TRUE(server.AnswerQuery(HintCode::QueryGarminMap, route));
    EXPECT_EQ(route.data, static_cast<void*>(&server.GetRouteMap()));
    // Other hints are not answered.
    CUpdateHint other(nullptr, IGarminSearchMap::AskForSearch);
    // AskForSearch alone is not enough; the hint code has to be the map query.
    EXPECT_FALSE(server.AnswerQuery(HintCode::QueryMapPosition, other));

    // Maps without an index offer no address search.
    settings.GarminMap.mapPath = Data("address_plain.img");
    ASSERT_TRUE(server.ApplyMapSettings(settings, HintCode::GarminMaps, true, Rect{0, 0, 400, 400}));
    EXPECT_TRUE(server.GetSearchMap().IsOpen());
    EXPECT_FALSE(server.GetSearchMap().HasIndex());
}
