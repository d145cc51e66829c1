#include "TestSupport.h"
#include "platform/os/ULocaleSettings.h"

TEST(LocaleSettingsTest, ReadsTheNamedLocale) {
    struct Case {
        const char* locale;
        char decimal;
        const char* am;
        const char* pm;
        const char* may;
    } cases[] = {
        {"C", '.', "AM", "PM", "May"},
        {"en_US.UTF-8", '.', "AM", "PM", "May"},
        {"de_DE.UTF-8", ',', "", "", "Mai"},
        {"ko_KR.UTF-8", '.', "\xEC\x98\xA4\xEC\xA0\x84", "\xEC\x98\xA4\xED\x9B\x84", " 5\xEC\x9B\x94"},
    };
    for (const Case& c : cases) {
        TFormatSettings s = TFormatSettings::FromLocale(c.locale);
        EXPECT_EQ(s.DecimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(s.TimeSeparator, ':') << c.locale;
        EXPECT_EQ(s.TimeAMString, c.am) << c.locale;
        EXPECT_EQ(s.TimePMString, c.pm) << c.locale;
        EXPECT_EQ(s.ShortMonthNames[4], c.may) << c.locale;
    }
}

TEST(LocaleSettingsTest, UnknownLocaleGivesTheDefaults) {
    TFormatSettings s = TFormatSettings::FromLocale("xx_YY.nothing");
    EXPECT_EQ(s.DecimalSeparator, '.');
    EXPECT_EQ(s.TimePMString, "PM");
}
