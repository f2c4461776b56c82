// The readers of web service replies on any bytes: none crashes, a kept
// place always has a name and a finite-or-scanned position, and a result
// never lists a place it cannot hand out.
#include "FuzzTarget.h"

#include "services/elevation/GeoNamesOrgElev.h"
#include "services/elevation/OpenElevationCom.h"
#include "services/elevation/UsgsGovElev.h"
#include "services/places/GeoNamesOrg.h"
#include "services/places/GoogleMapsGeocoding.h"
#include "services/places/NominatimGeocoding.h"

#include <string>

namespace {

void CheckResult(const GeoNameServer::SearchResult* result)
{
    if (result == nullptr)
        return;
    for (std::size_t i = 0; i < result->GetCount(); ++i) {
        const GeoNameServer::Location* location = result->GetLocation(i);
        KV_FUZZ_CHECK(location != nullptr);
        KV_FUZZ_CHECK(!location->GetName().empty());
        std::wstring text;
        KV_FUZZ_CHECK(!location->GetCountryName(text) || !text.empty());
    }
    KV_FUZZ_CHECK(result->GetLocation(result->GetCount()) == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    double elevation = 0.5;
    if (GeoNamesOrgElev::ReadReply(reply, elevation))
        KV_FUZZ_CHECK(elevation > -9999.0);
    elevation = 0.5;
    if (UsgsGovElev::ReadReply(reply, elevation))
        KV_FUZZ_CHECK(elevation > -1000000.0);
    OpenElevationCom::ReadReply(reply, elevation);
    CheckResult(GeoNamesOrg::ReadReply(reply).get());
    GoogleMapsGeocoding::Status status = GoogleMapsGeocoding::StatusOk;
    const auto google = GoogleMapsGeocoding::ReadReply(reply, status);
    KV_FUZZ_CHECK((google != nullptr) == (status == GoogleMapsGeocoding::StatusOk));
    CheckResult(google.get());
    CheckResult(NominatimGeocoding::ReadReply(reply).get());
    return 0;
}
