// The files written by the published FIT SDK decode to what the SDK's own
// decoder reads from them (tools/fit/sdk/make_fit_sdk_files.mjs writes both).
#include "fit/decode/FitDecoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitText.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

// Message index, message number and field name, as the .txt files key them.
using Key = std::string;
using Reading = std::map<Key, std::vector<std::string>>;

// An empty part in the middle is kept but one at the end is not: "a||b" gives three parts, "a|"
// gives one, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Keeps the lines that split into exactly four parts: three for the key, the fourth for the
// values. A line whose value part is empty splits into three and is skipped, which matches Reader
// leaving out fields without values.
Reading ReadOracle(const std::string& text)
{
    Reading reading;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> parts = Split(line, '\t');
        if (parts.size() != 4)
            continue;
        reading[parts[0] + "\t" + parts[1] + "\t" + parts[2]] = Split(parts[3], '|');
    }
    return reading;
}

// Drops underscores and case, so "heart_rate" and "HeartRate" both become "heartrate". Only the
// decoder's names pass through here; the keys of the text files must already have this form.
std::string Normalized(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Invalid numbers are skipped, so an entry's place in the list can differ from its index in the
// field. Strings are kept even when empty, marked "s:" for SameValue.
std::vector<std::string> Values(const fit::FieldBase& field)
{
    std::vector<std::string> values;
    for (std::uint8_t i = 0; i < field.GetNumValues(); ++i) {
        if (field.GetType() == fit::BaseType::String) {
            values.push_back("s:" + fit::Utf16ToUtf8(field.GetSTRINGValue(i)));
        } else if (field.IsValueValid(i)) {
            std::ostringstream number;
            // The classic locale and 17 digits let SameValue read back the same double, whatever
            // the global locale is.
            number.imbue(std::locale::classic());
            number.precision(17);
            number << field.GetFLOAT64Value(i);
            values.push_back(number.str());
        }
    }
    return values;
}

struct Reader : fit::MesgListener {
    Reading reading;
    int index = 0;
    void OnMesg(const fit::Mesg& mesg) override
    {
        // The index counts every message, also one that adds no reading, so a lost or extra
        // message shifts the keys of those after it.
        const std::string prefix = std::to_string(index++) + "\t" + std::to_string(mesg.GetNum()) + "\t";
        for (const fit::Field& field : mesg.GetFields()) {
            std::vector<std::string> values = Values(field);
            if (!values.empty())
                reading[prefix + Normalized(field.GetName())] = values;
        }
        for (const fit::DeveloperField& field : mesg.GetDeveloperFields()) {
            std::vector<std::string> values = Values(field);
            if (!values.empty())
                reading[prefix + "dev:" + field.GetName()] = values;
        }
    }
};

// Text must match exactly. Numbers may differ by 1e-9 relative to the expected b, or by 1e-9
// outright when b is below 1: for 250 the margin is 2.5e-7.
bool SameValue(const std::string& a, const std::string& b)
{
    if (a.rfind("s:", 0) == 0 || b.rfind("s:", 0) == 0)
        return a == b;
    double x = 0;
    double y = 0;
    std::from_chars(a.data(), a.data() + a.size(), x);
    std::from_chars(b.data(), b.data() + b.size(), y);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
}

TEST(FitDecoderOracle, ReadsWhatTheSdkReads)
{
    for (const char* name : {"activity", "course", "developer"}) {
        SCOPED_TRACE(name);
        const std::string bytes = kvtest::ReadFitFile(std::string("fit/data/sdk/") + name + ".fit");
        const Reading expected =
            ReadOracle(kvtest::ReadFitFile(std::string("fit/data/sdk/") + name + ".txt"));
        ASSERT_FALSE(bytes.empty());
        ASSERT_FALSE(expected.empty());

        std::istringstream in(bytes);
        FitDecoder decoder;
        ASSERT_TRUE(decoder.ValidateFile(in));
        Reader reader;
        ASSERT_TRUE(decoder.DecodeStream(in, &reader, nullptr));

        for (const auto& [key, values] : expected) {
            const auto got = reader.reading.find(key);
            if (got == reader.reading.end()) {
                ADD_FAILURE() << "missing " << key;
                continue;
            }
            // Has to stop the test on a mismatch, since the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(got->second.size(), values.size()) << key;
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_TRUE(SameValue(got->second[i], values[i]))
                    << key << ": " << got->second[i] << " instead of " << values[i];
        }
        // The other direction: without it, fields the decoder invents would go unnoticed. front()
        // is valid because Reader stores no empty list.
        for (const auto& [key, values] : reader.reading) {
            if (expected.count(key) == 0)
                ADD_FAILURE() << "not read by the SDK: " << key << " " << values.front();
        }
    }
}

} // namespace
