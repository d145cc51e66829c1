// Values per second of the per-value parsing the row loop does, and of format detection.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "parse/UDB2DateFormatParser.h"
#include "parse/UNumberFormatParser.h"

namespace {

std::vector<std::string> DateTimes(const char* layout) {
    std::vector<std::string> values;
    char text[64];
    for (int i = 0; i < 1024; ++i) {
        std::snprintf(text, sizeof text, layout, 1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                      (i * 7) % 60);
        values.push_back(text);
    }
    return values;
}

void ParseDates(benchmark::State& state, const char* layout, const char* format) {
    TDB2DateFormatParser parser;
    std::vector<std::string> values = DateTimes(layout);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.ParseDateText(values[i], format));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The DB2 parser on the formats of most date columns, one fixed format per column.
BENCHMARK_CAPTURE(ParseDates, FormatName, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", "yyyy-mm-dd hh24:mi:ss");
BENCHMARK_CAPTURE(ParseDates, DisplayFormat, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", "YYYY-MM-DD HH24:MI:SS");
BENCHMARK_CAPTURE(ParseDates, IsoZ, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ");
BENCHMARK_CAPTURE(ParseDates, Zone, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d+08:00", "yyyy-mm-dd hh24:mi:ssTZR");
BENCHMARK_CAPTURE(ParseDates, DetectPerRecord, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", "detect per record");

void BM_NumberDetectAndConvert(benchmark::State& state) {
    TNumberFormatParser parser;
    const std::vector<std::string> values = {"12345",   "1,234,567.89", "1.234,56", "123-",           "YES",
                                             "1A2B",    "$1,200",       "-0.5",     "NumberLong(42)", "'42'",
                                             "3.14159", "0,125"};
    size_t i = 0;
    for (auto _ : state) {
        const std::string& value = values[i];
        benchmark::DoNotOptimize(parser.ConvertNumber(value, parser.DetectNumberFormat(value), "SQL"));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberDetectAndConvert);

// A mix from early, late and missing rows of the table.
void BM_DetectMixed(benchmark::State& state) {
    TDB2DateFormatParser parser;
    const std::vector<std::string> values = {"2014-05-06 10:20:30",
                                             "05/06/2014",
                                             "2014-05-06T10:20:30.123Z",
                                             "06 May 2014",
                                             "20140506",
                                             "41765.75",
                                             "Tue May 06 10:20:30 +0800 2014",
                                             "2014-05-06 10:20:30 UTC",
                                             "not a date at all",
                                             "2014:05:06 10:20:30+08:00",
                                             "10:20:30 PM"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.DetectFormat(values[i]));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetectMixed);

// Every parser compiles the whole table once; table structures create one each.
void BM_DB2ParserConstruction(benchmark::State& state) {
    for (auto _ : state) {
        TDB2DateFormatParser parser;
        benchmark::DoNotOptimize(parser.DisplayFormats().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DB2ParserConstruction);

}  // namespace
