#include "settings/encoding.h"

#include <gtest/gtest.h>

namespace corvane::settings {
namespace {

TEST(Encoding, RoundTripsAnyText) {
    const std::string texts[] = {
        "",
        "a",
        "secret password 123",
        "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC",         // accented letters and the euro sign
        "\xF0\x9F\x98\x80x\xF0\x90\x8D\x88",           // two characters outside the basic plane
        std::string(600, 'z'),
    };
    for (const auto& text : texts) {
        const std::string encoded = EncodeSetting(text);
        EXPECT_EQ(encoded.find_first_not_of("0123456789"), std::string::npos) << encoded;
        EXPECT_EQ(DecodeSetting(encoded), text);
    }
}

TEST(Encoding, WritesCountedNumbers) {
    // n = 1; 'A' (65) + position 1 + M * 1.
    const long long code = 65 + 1 + kEncodingMultiplier;
    const std::string digits = std::to_string(code);
    EXPECT_EQ(EncodeSetting("A"), "11" + std::to_string(digits.size()) + digits);
    // A character outside the basic plane counts as two code units.
    EXPECT_EQ(EncodeSetting("\xF0\x9F\x98\x80").substr(0, 2), "12");
    // A count of ten needs two digits.
    EXPECT_EQ(EncodeSetting("0123456789").substr(0, 3), "210");
}

TEST(Encoding, MalformedValuesAreErrorsNotCrashes) {
    const std::string good = EncodeSetting("ab");
    struct Case {
        std::string value;
        std::string where;
    };
    const Case cases[] = {
        {"x", "character 1"},
        {"1", "ends after 1"},
        {"12", "ends after 2"},
        {"0", "count of 0 at character 1"},
        {good.substr(0, good.size() - 1), "ends after"},
        {good.substr(0, 3) + "x" + good.substr(4), "character 4"},
        {"11" "599999", "out of range"},      // far above any UTF-16 code unit
        {"11" "11", "out of range"},          // below zero once position and length are taken
        {"99999999999", "ends after"},        // a huge count must not read past the end
    };
    for (const auto& c : cases) {
        try {
            DecodeSetting(c.value);
            ADD_FAILURE() << "no error for " << c.value;
        } catch (const MalformedValue& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos)
                << c.value << ": " << e.what();
        }
    }
}

TEST(Encoding, ToleratesWhatTheFormAllows) {
    EXPECT_EQ(DecodeSetting("10"), "");  // a count of zero
    const std::string good = EncodeSetting("ab");
    EXPECT_EQ(DecodeSetting(good + "tail"), "ab");
}

}  // namespace
}  // namespace corvane::settings
