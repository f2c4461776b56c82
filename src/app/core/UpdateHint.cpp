/*
 * Constructors of the record that accompanies a broadcast: each fills the members its kind of
 * message needs and leaves the rest to their initial state.
 */
#include "app/UpdateHint.h"

CUpdateHint::CUpdateHint(const MetaItem& item) : item(item) {}

CUpdateHint::CUpdateHint(const MetaItem& item, const IndexSet& children) : item(item), children(children) {}

CUpdateHint::CUpdateHint(const MetaItem& item, int index) : item(item), index(index) {}

CUpdateHint::CUpdateHint(double latitude, double longitude) : latitude(latitude), longitude(longitude) {}

CUpdateHint::CUpdateHint(void* data, int value) : value(value), data(data) {}
