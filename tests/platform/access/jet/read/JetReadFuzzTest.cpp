// Damaged copies of Access-made files, each damage in one structure the reader depends on: every
// read gives exactly the rows of the whole file or fails naming a page, and prints nothing.
// Flips inside stored values are left out: the format keeps no checksum that could show them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "JetReadSupport.h"
#include "TestSupport.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"

namespace {

using TBytes = std::string;

std::uint32_t Le16(const TBytes& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t Le32(const TBytes& b, size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// The file's pages by kind, from their type bytes.
struct TLayout {
    size_t PageSize = 4096;
    bool Jet3 = false;
    std::vector<size_t> DataPages, TdefPages;
    std::vector<std::pair<size_t, size_t>> MapRows;  // start and end of each table's usage map row
    size_t Pages(const TBytes& file) const { return file.size() / PageSize; }
};

TLayout Layout(const TBytes& file) {
    TLayout l;
    l.Jet3 = file[0x14] == 0;
    l.PageSize = l.Jet3 ? 2048 : 4096;
    const size_t rowCount = l.Jet3 ? 8 : 12, usedMap = l.Jet3 ? 35 : 55;
    for (size_t p = 1; p < l.Pages(file); ++p) {
        const size_t at = p * l.PageSize;
        if (file[at] == 0x01 && Le32(file, at + 4) != 0x4C41564C) l.DataPages.push_back(p);
        if (file[at] != 0x02 || Le32(file, at + 8) == 0) continue;  // a definition's first page
        l.TdefPages.push_back(p);
        const std::uint32_t map = Le32(file, at + usedMap), page = map >> 8, row = map & 0xFF;
        if (page == 0 || page >= l.Pages(file)) continue;
        const size_t base = page * l.PageSize;
        if (row >= Le16(file, base + rowCount)) continue;
        const size_t start = base + (Le16(file, base + rowCount + 2 + 2 * row) & 0x1FFF);
        const size_t end =
            row == 0 ? base + l.PageSize : base + (Le16(file, base + rowCount + 2 * row) & 0x1FFF);
        if (start < end && end <= base + l.PageSize) l.MapRows.push_back({start, end});
    }
    return l;
}

// One damage, by kind, placed by the random generator.
TBytes Damaged(const TBytes& whole, const TLayout& l, int kind, std::mt19937& random) {
    TBytes file = whole;
    auto pick = [&](const std::vector<size_t>& from) { return from[random() % from.size()]; };
    auto flip = [&](size_t at, int lowBit = 0) {
        file[at] = static_cast<char>(file[at] ^ (1 << (lowBit + random() % (8 - lowBit))));
    };
    const size_t rowTable = l.Jet3 ? 10 : 14;
    switch (kind) {
        case 0: {  // the header of a data page: type, free space, owner, row count
            const size_t page = pick(l.DataPages);
            flip(page * l.PageSize + random() % rowTable);
            break;
        }
        case 1: {  // a row's entry: its flags, or its place by 256 bytes or more
            const size_t page = pick(l.DataPages), at = page * l.PageSize;
            const size_t rows = Le16(file, at + rowTable - 2);
            if (rows) flip(at + rowTable + 2 * (random() % rows) + 1);
            break;
        }
        case 2: {  // a usage map
            const auto [start, end] = l.MapRows[random() % l.MapRows.size()];
            flip(start + random() % (end - start));
            break;
        }
        case 3: {  // the header of a table definition: counts, the usage maps' places
            const size_t page = pick(l.TdefPages);
            flip(page * l.PageSize + 8 + random() % ((l.Jet3 ? 43 : 63) - 8));
            break;
        }
        case 4: {  // a page of any kind zeroed
            const size_t page = 1 + random() % (l.Pages(file) - 1);
            std::fill(file.begin() + static_cast<long>(page * l.PageSize),
                      file.begin() + static_cast<long>((page + 1) * l.PageSize), '\0');
            break;
        }
        case 5: {  // two pages swapped
            const size_t a = 1 + random() % (l.Pages(file) - 1), b = 1 + random() % (l.Pages(file) - 1);
            for (size_t k = 0; k < l.PageSize; ++k)
                std::swap(file[a * l.PageSize + k], file[b * l.PageSize + k]);
            break;
        }
        case 6:  // cut at a page bound
            file.resize((3 + random() % (l.Pages(file) - 3)) * l.PageSize);
            break;
        default:  // cut inside a page
            file.resize((3 + random() % (l.Pages(file) - 3)) * l.PageSize + 1 + random() % (l.PageSize - 1));
            break;
    }
    return file;
}

constexpr int Kinds = 8;
constexpr int DamagesPerKind = 3;

const char* const Files[] = {
    "V1997/test.mdb",
    "V2000/numeric.mdb",
    "V2003/numeric.mdb",
    "V2007/test.accdb",
    "V2010/test.accdb",
    "V2016/longtext.accdb",
    "V2016/bigint.accdb",
    "access-made/V1997/testV1997.mdb",
    "access-made/V2003/testUnicodeCompV2003.mdb",
    "access-made/V2010/calcFieldTestV2010.accdb",
    "access-made/V2019/extDateTestV2019.accdb",
    "password/V2000_with-password.mdb",
};

// Standard output goes to a file while the reads run.
class TStdoutCapture {
  public:
    explicit TStdoutCapture(const std::string& path) {
        std::fflush(stdout);
        FSaved = dup(1);
        FILE* f = std::fopen(path.c_str(), "w");
        dup2(fileno(f), 1);
        std::fclose(f);
    }
    ~TStdoutCapture() {
        std::fflush(stdout);
        dup2(FSaved, 1);
        close(FSaved);
    }

  private:
    int FSaved;
};

}  // namespace

TEST(JetReadFuzz, DamagedFilesReadWholeOrFailNamingAPage) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("jet_read_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string copy = (folder / "damaged.db").string(), printed = (folder / "stdout").string();
    const std::regex namesPage("page [0-9]+");
    std::mt19937 random(20240613);
    int failed = 0, whole = 0;
    std::vector<std::string> problems;  // gathered while standard output is captured
    {
        TStdoutCapture capture(printed);
        for (const char* relative : Files) {
            const std::string path = FixturePath(std::string("access/") + relative);
            std::ifstream in(path, std::ios::binary);
            const TBytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string password = FixturePassword(relative);
            const auto expected = ReadAllTables(path, password);
            const TLayout layout = Layout(original);
            for (int kind = 0; kind < Kinds; ++kind)
                for (int n = 0; n < DamagesPerKind; ++n) {
                    const std::string which =
                        std::string(relative) + " damage " + std::to_string(kind) + "/" + std::to_string(n);
                    std::ofstream(copy, std::ios::binary | std::ios::trunc)
                        << Damaged(original, layout, kind, random);
                    try {
                        if (ReadAllTables(copy, password) != expected)
                            problems.push_back(which + ": read as other rows");
                        ++whole;
                    } catch (const EError& e) {
                        if (!std::regex_search(e.what(), namesPage))
                            problems.push_back(which + ": " + e.what());
                        ++failed;
                    }
                }
        }
    }
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(printed, ec), 0u) << "the reader printed";
    std::filesystem::remove_all(folder);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    // Both outcomes occur: the damages reach structures the reads depend on.
    EXPECT_GT(failed, 0);
    EXPECT_GT(whole, 0);
}

// A user who asks for it reads past a damaged data page: the other pages' rows come whole, and
// the page left out, with the rows the table then lacks, is named. Without asking, the read fails.
TEST(JetReadFuzz, PassingOverADamagedPageNamesItAndKeepsTheOtherPages) {
    const std::string original = FixturePath("access/access-made/V2010/binIdxTestV2010.accdb");
    std::ifstream in(original, std::ios::binary);
    TBytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TTableRows whole = ReadAllTables(original, "").at("Test");
    // Table Test (definition on page 84) keeps 55 of its 105 rows on page 86.
    const size_t page = 86, pageSize = 4096;
    ASSERT_EQ(file[page * pageSize], 0x01);
    ASSERT_EQ(Le32(file, page * pageSize + 4), 84u);
    file[page * pageSize] = 0x09;
    const std::string copy =
        (std::filesystem::temp_directory_path() / ("pass_over_" + std::to_string(getpid()) + ".accdb"))
            .string();
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << file;
    auto reader = TJetReader::Open(copy);
    std::vector<TJetField> row;
    try {
        auto rows = reader->OpenTable("Test");
        while (rows->Next(row)) {
        }
        ADD_FAILURE() << "a damaged page read as success";
    } catch (const EError& e) {
        EXPECT_NE(std::string(e.what()).find("page 86: not a data page of the table"), std::string::npos)
            << e.what();
    }
    std::vector<std::string> skipped;
    auto rows = reader->OpenTable("Test");
    rows->PassOverDamage(skipped);
    TTableRows kept;
    while (rows->Next(row)) {
        std::vector<std::string> texts;
        for (const TJetField& f : row) texts.push_back(FieldText(f));
        kept.push_back(texts);
    }
    std::filesystem::remove(copy);
    EXPECT_EQ(kept.size(), whole.size() - 55);
    for (const auto& r : kept) EXPECT_NE(std::find(whole.begin(), whole.end(), r), whole.end());
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_NE(skipped[0].find("Test of Access database " + copy + ": page 86: not a data page of the table"),
              std::string::npos)
        << skipped[0];
    EXPECT_NE(skipped[1].find("page 84: the table definition counts 105 rows, its data pages hold 50"),
              std::string::npos)
        << skipped[1];
}
