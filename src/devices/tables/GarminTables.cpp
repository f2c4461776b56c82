/*
 * Holds two fixed tables, the Garmin track colours and the Garmin waypoint symbols, and translates
 * between table indexes, device numbers, names and colours. The index is the common currency: the
 * Find functions turn an outside value into an index, and the Get functions turn an index into the
 * entry's data. Colours are found by scanning their short table, symbols through two maps that the
 * GarminSymbolTable constructor fills. An unknown colour falls back to the default entry at index
 * 0, while an unknown symbol gives -1, or a null name.
 */
#include "devices/tables/GarminTables.h"

#include "geo/model/Route.h"

namespace {

// The default entry must stay first, because index 0 is what every failed colour lookup returns.
// The codes 0 to 15 follow in order, so a code sits one place behind its own number: code 9, red,
// is at index 10. Colours are COLORREF values with red in the lowest byte, which is why red reads
// 0x0000FF and blue 0xFF0000.
const GarminColor Colors[] = {
    {255, L"Default Color", DefaultItemColour},
    {0, L"Black", 0x000000},
    {1, L"Dark Red", 0x000080},
    {2, L"Dark Green", 0x008000},
    {3, L"Dark Yello", 0x008080},
    {4, L"Dark Blue", 0x800000},
    {5, L"Dark Magenta", 0x800080},
    {6, L"Dark Cyan", 0x808000},
    {7, L"Light Gray", 0xC0C0C0},
    {8, L"Dark Gray", 0x808080},
    {9, L"Red", 0x0000FF},
    {10, L"Green", 0x00FF00},
    {11, L"Yellow", 0x00FFFF},
    {12, L"Blue", 0xFF0000},
    {13, L"Magenta", 0xFF00FF},
    {14, L"Cyan", 0xFFFF00},
    {15, L"White", 0xFFFFFF},
};

// Taken from the array itself, so a colour added to the table is counted without a second edit.
constexpr int ColorCount = static_cast<int>(sizeof(Colors) / sizeof(Colors[0]));

// One row of the symbol table. A row's index and its Garmin number are different things and must
// not be mixed up: the two agree only for the first 20 rows.
struct Symbol {
    // The wide form, for callers that show the name.
    const wchar_t* displayName;
    // The key of the lookup by name, so a change in spelling here changes which names are
    // recognised.
    const char* gpxName;  // the same characters as the display name
    // Unique within the table, which lets a number lead back to exactly one row.
    int number;           // Garmin symbol number
};

// The comment behind each row is its index. Numbers leave gaps and are not sorted: index 19 has
// number 19, index 20 has 21, and index 117 has 8255 after 16402 at index 116. A binary search by
// number would therefore fail, and the maps are used instead. Inserting a row in the middle shifts
// the index of each row behind it, which matters to anyone who keeps an index; a row added at the
// end leaves the others alone.
const Symbol Symbols[] = {
    {L"Anchor", "Anchor", 0},  // 0
    {L"Bell", "Bell", 1},  // 1
    {L"Diamond, Green", "Diamond, Green", 2},  // 2
    {L"Diamond, Red", "Diamond, Red", 3},  // 3
    {L"Diver Down Flag 1", "Diver Down Flag 1", 4},  // 4
    {L"Diver Down Flag 2", "Diver Down Flag 2", 5},  // 5
    {L"Bank", "Bank", 6},  // 6
    {L"Fishing Area", "Fishing Area", 7},  // 7
    {L"Gas Station", "Gas Station", 8},  // 8
    {L"Horn", "Horn", 9},  // 9
    {L"Residence", "Residence", 10},  // 10
    {L"Restaurant", "Restaurant", 11},  // 11
    {L"Light", "Light", 12},  // 12
    {L"Bar", "Bar", 13},  // 13
    {L"Skull and Crossbones", "Skull and Crossbones", 14},  // 14
    {L"Square, Green", "Square, Green", 15},  // 15
    {L"Square, Red", "Square, Red", 16},  // 16
    {L"Buoy, White", "Buoy, White", 17},  // 17
    {L"Waypoint", "Waypoint", 18},  // 18
    {L"Shipwreck", "Shipwreck", 19},  // 19
    {L"Man Overboard", "Man Overboard", 21},  // 20
    {L"Navaid, Amber", "Navaid, Amber", 22},  // 21
    {L"Navaid, Black", "Navaid, Black", 23},  // 22
    {L"Navaid, Blue", "Navaid, Blue", 24},  // 23
    {L"Navaid, Green", "Navaid, Green", 25},  // 24
    {L"Navaid, Green/Red", "Navaid, Green/Red", 26},  // 25
    {L"Navaid, Green/White", "Navaid, Green/White", 27},  // 26
    {L"Navaid, Orange", "Navaid, Orange", 28},  // 27
    {L"Navaid, Red", "Navaid, Red", 29},  // 28
    {L"Navaid, Red/Green", "Navaid, Red/Green", 30},  // 29
    {L"Navaid, Red/White", "Navaid, Red/White", 31},  // 30
    {L"Navaid, Violet", "Navaid, Violet", 32},  // 31
    {L"Navaid, White", "Navaid, White", 33},  // 32
    {L"Navaid, White/Green", "Navaid, White/Green", 34},  // 33
    {L"Navaid, White/Red", "Navaid, White/Red", 35},  // 34
    {L"Dot, White", "Dot, White", 36},  // 35
    {L"Radio Beacon", "Radio Beacon", 37},  // 36
    {L"Boat Ramp", "Boat Ramp", 150},  // 37
    {L"Campground", "Campground", 151},  // 38
    {L"Restroom", "Restroom", 152},  // 39
    {L"Shower", "Shower", 153},  // 40
    {L"Drinking Water", "Drinking Water", 154},  // 41
    {L"Telephone", "Telephone", 155},  // 42
    {L"Medical Facility", "Medical Facility", 156},  // 43
    {L"Information", "Information", 157},  // 44
    {L"Parking Area", "Parking Area", 158},  // 45
    {L"Park", "Park", 159},  // 46
    {L"Picnic Area", "Picnic Area", 160},  // 47
    {L"Scenic Area", "Scenic Area", 161},  // 48
    {L"Skiing Area", "Skiing Area", 162},  // 49
    {L"Swimming Area", "Swimming Area", 163},  // 50
    {L"Dam", "Dam", 164},  // 51
    {L"Controlled Area", "Controlled Area", 165},  // 52
    {L"Danger Area", "Danger Area", 166},  // 53
    {L"Restricted Area", "Restricted Area", 167},  // 54
    {L"Ball Park", "Ball Park", 169},  // 55
    {L"Car", "Car", 170},  // 56
    {L"Hunting Area", "Hunting Area", 171},  // 57
    {L"Shopping Center", "Shopping Center", 172},  // 58
    {L"Lodging", "Lodging", 173},  // 59
    {L"Mine", "Mine", 174},  // 60
    {L"Trail Head", "Trail Head", 175},  // 61
    {L"Truck Stop", "Truck Stop", 176},  // 62
    {L"Exit", "Exit", 177},  // 63
    {L"Flag", "Flag", 178},  // 64
    {L"Circle with X", "Circle with X", 179},  // 65
    {L"Mile Marker", "Mile Marker", 8195},  // 66
    {L"TracBack Point", "TracBack Point", 8196},  // 67
    {L"Golf Course", "Golf Course", 8197},  // 68
    {L"City (Small)", "City (Small)", 8198},  // 69
    {L"City (Medium)", "City (Medium)", 8199},  // 70
    {L"City (Large)", "City (Large)", 8200},  // 71
    {L"City (Capitol)", "City (Capitol)", 8203},  // 72
    {L"Amusement Park", "Amusement Park", 8204},  // 73
    {L"Bowling", "Bowling", 8205},  // 74
    {L"Car Rental", "Car Rental", 8206},  // 75
    {L"Car Repair", "Car Repair", 8207},  // 76
    {L"Fast Food", "Fast Food", 8208},  // 77
    {L"Fitness Center", "Fitness Center", 8209},  // 78
    {L"Movie Theater", "Movie Theater", 8210},  // 79
    {L"Museum", "Museum", 8211},  // 80
    {L"Pharmacy", "Pharmacy", 8212},  // 81
    {L"Pizza", "Pizza", 8213},  // 82
    {L"Post Office", "Post Office", 8214},  // 83
    {L"RV Park", "RV Park", 8215},  // 84
    {L"School", "School", 8216},  // 85
    {L"Stadium", "Stadium", 8217},  // 86
    {L"Department Store", "Department Store", 8218},  // 87
    {L"Zoo", "Zoo", 8219},  // 88
    {L"Convenience Store", "Convenience Store", 8220},  // 89
    {L"Live Theater", "Live Theater", 8221},  // 90
    {L"Scales", "Scales", 8222},  // 91
    {L"Toll Booth", "Toll Booth", 8227},  // 92
    {L"Bridge", "Bridge", 8233},  // 93
    {L"Building", "Building", 8234},  // 94
    {L"Cemetery", "Cemetery", 8235},  // 95
    {L"Church", "Church", 8236},  // 96
    {L"Civil", "Civil", 8237},  // 97
    {L"Crossing", "Crossing", 8238},  // 98
    {L"Ghost Town", "Ghost Town", 8239},  // 99
    {L"Levee", "Levee", 8240},  // 100
    {L"Military", "Military", 8241},  // 101
    {L"Oil Field", "Oil Field", 8242},  // 102
    {L"Tunnel", "Tunnel", 8243},  // 103
    {L"Beach", "Beach", 8244},  // 104
    {L"Forest", "Forest", 8245},  // 105
    {L"Summit", "Summit", 8246},  // 106
    {L"Airport", "Airport", 16384},  // 107
    {L"Heliport", "Heliport", 16388},  // 108
    {L"Private Field", "Private Field", 16389},  // 109
    {L"Soft Field", "Soft Field", 16390},  // 110
    {L"Tall Tower", "Tall Tower", 16391},  // 111
    {L"Short Tower", "Short Tower", 16392},  // 112
    {L"Glider Area", "Glider Area", 16393},  // 113
    {L"Ultralight Area", "Ultralight Area", 16394},  // 114
    {L"Parachute Area", "Parachute Area", 16395},  // 115
    {L"Seaplane Base", "Seaplane Base", 16402},  // 116
    {L"Geocache", "Geocache", 8255},  // 117
    {L"Geocache Found", "Geocache Found", 8256},  // 118
    {L"Contact, Afro", "Contact, Afro", 8262},  // 119
    {L"Contact, Alien", "Contact, Alien", 8272},  // 120
    {L"Contact, Ball Cap", "Contact, Ball Cap", 8258},  // 121
    {L"Contact, Big Ears", "Contact, Big Ears", 8259},  // 122
    {L"Contact, Biker", "Contact, Biker", 8271},  // 123
    {L"Contact, Bug", "Contact, Bug", 8273},  // 124
    {L"Contact, Cat", "Contact, Cat", 8274},  // 125
    {L"Contact, Dog", "Contact, Dog", 8275},  // 126
    {L"Contact, Dreadlocks", "Contact, Dreadlocks", 8263},  // 127
    {L"Contact, Female1", "Contact, Female1", 8264},  // 128
    {L"Contact, Female2", "Contact, Female2", 8265},  // 129
    {L"Contact, Female3", "Contact, Female3", 8266},  // 130
    {L"Contact, Goatee", "Contact, Goatee", 8261},  // 131
    {L"Contact, Kung Fu", "Contact, Kung Fu", 8268},  // 132
    {L"Contact, Pig", "Contact, Pig", 8276},  // 133
    {L"Contact, Pirate", "Contact, Pirate", 8270},  // 134
    {L"Contact, Ranger", "Contact, Ranger", 8267},  // 135
    {L"Contact, Smiley", "Contact, Smiley", 8257},  // 136
    {L"Contact, Spike", "Contact, Spike", 8260},  // 137
    {L"Contact, Sumo", "Contact, Sumo", 8269},  // 138
    {L"Water Hydrant", "Water Hydrant", 8282},  // 139
    {L"Flag, Red", "Flag, Red", 8286},  // 140
    {L"Flag, Blue", "Flag, Blue", 8284},  // 141
    {L"Flag, Green", "Flag, Green", 8285},  // 142
    {L"Pin, Red", "Pin, Red", 8289},  // 143
    {L"Pin, Blue", "Pin, Blue", 8287},  // 144
    {L"Pin, Green", "Pin, Green", 8288},  // 145
    {L"Block, Red", "Block, Red", 8292},  // 146
    {L"Block, Blue", "Block, Blue", 8290},  // 147
    {L"Block, Green", "Block, Green", 8291},  // 148
    {L"Bike Trail", "Bike Trail", 8293},  // 149
    {L"Fishing Hot Spot Facility", "Fishing Hot Spot Facility", 181},  // 150
    {L"Police Station", "Police Station", 8249},  // 151
    {L"Ski Resort", "Ski Resort", 8251},  // 152
    {L"Ice Skating", "Ice Skating", 8252},  // 153
    {L"Wrecker", "Wrecker", 8253},  // 154
    {L"Anchor Prohibited", "Anchor Prohibited", 184},  // 155
    {L"Beacon", "Beacon", 185},  // 156
    {L"Coast Guard", "Coast Guard", 186},  // 157
    {L"Reef", "Reef", 187},  // 158
    {L"Weedbed", "Weedbed", 188},  // 159
    {L"Dropoff", "Dropoff", 189},  // 160
    {L"Dock", "Dock", 190},  // 161
    {L"Marina", "Marina", 191},  // 162
    {L"Bait and Tackle", "Bait and Tackle", 192},  // 163
    {L"Stump", "Stump", 193},  // 164
    {L"Circle, Red", "Circle, Red", 8294},  // 165
    {L"Circle, Green", "Circle, Green", 8295},  // 166
    {L"Circle, Blue", "Circle, Blue", 8296},  // 167
    {L"Diamond, Blue", "Diamond, Blue", 8299},  // 168
    {L"Oval, Red", "Oval, Red", 8300},  // 169
    {L"Oval, Green", "Oval, Green", 8301},  // 170
    {L"Oval, Blue", "Oval, Blue", 8302},  // 171
    {L"Rectangle, Red", "Rectangle, Red", 8303},  // 172
    {L"Rectangle, Green", "Rectangle, Green", 8304},  // 173
    {L"Rectangle, Blue", "Rectangle, Blue", 8305},  // 174
    {L"Square, Blue", "Square, Blue", 8308},  // 175
    {L"Letter A, Red", "Letter A, Red", 8309},  // 176
    {L"Letter A, Green", "Letter A, Green", 8313},  // 177
    {L"Letter A, Blue", "Letter A, Blue", 8317},  // 178
    {L"Letter B, Red", "Letter B, Red", 8310},  // 179
    {L"Letter B, Green", "Letter B, Green", 8315},  // 180
    {L"Letter B, Blue", "Letter B, Blue", 8318},  // 181
    {L"Letter C, Red", "Letter C, Red", 8311},  // 182
    {L"Letter C, Green", "Letter C, Green", 8314},  // 183
    {L"Letter C, Blue", "Letter C, Blue", 8319},  // 184
    {L"Letter D, Red", "Letter D, Red", 8312},  // 185
    {L"Letter D, Green", "Letter D, Green", 8316},  // 186
    {L"Letter D, Blue", "Letter D, Blue", 8320},  // 187
    {L"Number 0, Red", "Number 0, Red", 8321},  // 188
    {L"Number 0, Green", "Number 0, Green", 8331},  // 189
    {L"Number 0, Blue", "Number 0, Blue", 8341},  // 190
    {L"Number 1, Red", "Number 1, Red", 8322},  // 191
    {L"Number 1, Green", "Number 1, Green", 8332},  // 192
    {L"Number 1, Blue", "Number 1, Blue", 8342},  // 193
    {L"Number 2, Red", "Number 2, Red", 8323},  // 194
    {L"Number 2, Green", "Number 2, Green", 8333},  // 195
    {L"Number 2, Blue", "Number 2, Blue", 8343},  // 196
    {L"Number 3, Red", "Number 3, Red", 8324},  // 197
    {L"Number 3, Green", "Number 3, Green", 8334},  // 198
    {L"Number 3, Blue", "Number 3, Blue", 8344},  // 199
    {L"Number 4, Red", "Number 4, Red", 8325},  // 200
    {L"Number 4, Green", "Number 4, Green", 8335},  // 201
    {L"Number 4, Blue", "Number 4, Blue", 8345},  // 202
    {L"Number 5, Red", "Number 5, Red", 8326},  // 203
    {L"Number 5, Green", "Number 5, Green", 8336},  // 204
    {L"Number 5, Blue", "Number 5, Blue", 8346},  // 205
    {L"Number 6, Red", "Number 6, Red", 8327},  // 206
    {L"Number 6, Green", "Number 6, Green", 8337},  // 207
    {L"Number 6, Blue", "Number 6, Blue", 8347},  // 208
    {L"Number 7, Red", "Number 7, Red", 8328},  // 209
    {L"Number 7, Green", "Number 7, Green", 8338},  // 210
    {L"Number 7, Blue", "Number 7, Blue", 8348},  // 211
    {L"Number 8, Red", "Number 8, Red", 8329},  // 212
    {L"Number 8, Green", "Number 8, Green", 8339},  // 213
    {L"Number 8, Blue", "Number 8, Blue", 8349},  // 214
    {L"Number 9, Red", "Number 9, Red", 8330},  // 215
    {L"Number 9, Green", "Number 9, Green", 8340},  // 216
    {L"Number 9, Blue", "Number 9, Blue", 8350},  // 217
    {L"Triangle, Blue", "Triangle, Blue", 8351},  // 218
    {L"Triangle, Green", "Triangle, Green", 8352},  // 219
    {L"Triangle, Red", "Triangle, Red", 8353},  // 220
};

// Ties the table to the Count that the class announces. Adding or removing a row without changing
// Count stops the build, where otherwise the constructor and InTable would run past the end or
// miss the last rows.
static_assert(sizeof(Symbols) / sizeof(Symbols[0]) == GarminSymbolTable::Count);

// The one range test of the symbol getters. It turns away the -1 of a failed lookup as well as an
// index of Count or more, so the result of a Find function can be passed on unchecked.
bool InTable(int index) { return index >= 0 && index < GarminSymbolTable::Count; }

} // namespace

// Includes the default entry, so valid indexes run from 0 to 16 and the count is 17.
int GetGarminColorCount() { return ColorCount; }

// Never fails: an index outside the table gets the default colour. The reference is to a constant
// table that lasts as long as the program, so callers may keep it.
const GarminColor& GetGarminColor(int index)
{
    // The negative test is needed because the index is signed; -1 would otherwise read in front of
    // the table.
    return index >= 0 && index < ColorCount ? Colors[index] : Colors[0];
}

// Turns a colour code from Garmin data into an index: code 1 gives 2, dark red, and code 255 gives
// 0.
int FindGarminColorByCode(int code)
{
    // A plain scan is enough for 17 entries, and it does not depend on the order of the codes.
    for (int i = 0; i < ColorCount; ++i) {
        if (Colors[i].code == code)
            return i;
    }
    // The same answer as for code 255, so a caller cannot tell an unknown code from the default
    // one.
    return 0;
}

// Wants an exact match and does not look for the nearest colour: 0x0000FF gives index 10, while
// 0x0000FE, almost the same red, gives 0.
int FindGarminColorByRgb(COLORREF color)
{
    for (int i = 0; i < ColorCount; ++i) {
        // The first match wins. As the default entry is tested first, a colour equal to
        // DefaultItemColour gives index 0 even if a later row held the same value.
        if (Colors[i].color == color)
            return i;
    }
    // Callers that must know whether the colour was really in the table have to compare the
    // entry's colour with their own.
    return 0;
}

// Fills both maps from the constant table once, so that later lookups need no scan of the 221
// rows. The maps are built per object, and it pays to keep one table rather than make one for each
// lookup.
GarminSymbolTable::GarminSymbolTable()
{
    for (int i = 0; i < Count; ++i) {
        // Maps the device's number to the row: 8195 leads to 66, the mile marker.
        byNumber_.emplace(Symbols[i].number, i);
        // The names are string literals and outlive every table object, so a key that merely
        // refers to the characters stays valid.
        byName_.emplace(Symbols[i].gpxName, i);
    }
}

// The way in for symbols read as numbers. The result is an index for the getters, not a number.
int GarminSymbolTable::FindByNumber(int number) const
{
    const auto it = byNumber_.find(number);
    // Missing is -1 rather than 0, because 0 is a real row, the anchor. This differs from the
    // colour lookups, which fall back to row 0.
    return it == byNumber_.end() ? -1 : it->second;
}

// Matches the whole name as the table spells it, comma and space included: "Flag, Red" gives 140
// and "Flag" gives 64, while "Flag,Red" is not in the table.
int GarminSymbolTable::FindByName(std::string_view gpxName) const
{
    const auto it = byName_.find(gpxName);
    // An unknown name is an ordinary outcome here, and choosing a substitute symbol is left to the
    // caller.
    return it == byName_.end() ? -1 : it->second;
}

// The reverse of FindByNumber: index 20 gives 21, and FindByNumber(21) gives 20 again. No Garmin
// number in the table is negative, so -1 clearly marks an index outside it.
int GarminSymbolTable::GetNumber(int index) { return InTable(index) ? Symbols[index].number : -1; }

// Needs only the constant table, not the maps. The pointer is to a literal, so the caller neither
// frees it nor has to copy it.
const char* GarminSymbolTable::GetName(int index)
{
    // Null for a bad index, so test the result before building a string from it; a failed lookup
    // passed straight in ends up here.
    return InTable(index) ? Symbols[index].gpxName : nullptr;
}

// The wide counterpart of GetName, with the same null result outside the table and the same
// lifetime. For lookups use the narrow name, since FindByName knows only that form.
const wchar_t* GarminSymbolTable::GetDisplayName(int index)
{
    return InTable(index) ? Symbols[index].displayName : nullptr;
}
