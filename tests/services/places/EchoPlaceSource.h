#pragma once

// A test-only place search: asks "<base>echo?q=<query>" of the service
// address it is given and finds one place named by the reply. Added to a
// table as one row (PlaceSourcesTest).

#include "app/settings/AppSettings.h"
#include "services/http/GeoServerBase.h"
#include "services/places/PlaceResults.h"
#include "services/places/PlaceSources.h"

#include <memory>
#include <string>

class EchoPlaceSource : public GeoNameServer, public GeoServerBase {
public:
    struct Place : GeoNameServer::Location {
        std::wstring name;
        std::wstring GetName() const override { return name; }
        double GetLatitude() const override { return 0; }
        double GetLongitude() const override { return 0; }
    };

    explicit EchoPlaceSource(std::wstring base) : m_base(std::move(base)) {}
    const wchar_t* GetName() const override { return L"echo"; }
    SearchResult* Search(const wchar_t* query, const wchar_t*, const wchar_t*, unsigned, unsigned) override
    {
        std::string reply;
        const std::wstring text(query);
        if (!RequestText(JoinServiceUrl(m_base, "", "echo?q=" + std::string(text.begin(), text.end())), reply))
            return nullptr;
        auto place = std::make_unique<Place>();
        place->name.assign(reply.begin(), reply.end());
        auto* result = new OwningSearchResult<Place>;
        result->Add(std::move(place));
        return result;
    }

    // Its service address is the GeoNames one of the settings.
    static PlaceSearchClient Make(const std::wstring&, const AppSettings& settings, const ServiceOptions& options)
    {
        auto client = std::make_unique<EchoPlaceSource>(settings.GeonamesBaseUrl);
        client->Configure(options);
        PlaceSearchClient made;
        made.requests = client.get();
        made.search = std::move(client);
        return made;
    }

private:
    std::wstring m_base;
};
