// The SS7 result CSV reader: the decoding, the spreadsheet dialect, the number and bar texts,
// the small building in three encodings, and every reader failure naming its file and line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/input_error.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/ss7_csv.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// Writes the bytes in binary mode with an explicit length, so a byte order mark, CRLF and code
// page 932 pairs reach the disk unchanged. The check is EXPECT rather than ASSERT because gtest's
// fatal assertions need a function returning void. The file is closed when f leaves scope, before
// the caller can use the returned path.
std::string write(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const QString path = dir.filePath(QString::fromStdString(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    return path.toStdString();
}

// Only InputError is caught; another exception passes through and fails the test in gtest itself.
std::string error_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const InputError& e) {
        return e.what();
    }
    // A marker instead of an empty string, so that a comparison with an expected message fails and
    // shows that nothing was thrown.
    return "(no error)";
}

// An absent value becomes null, so two dumps differ when one reading has 0 and the other has
// nothing.
ojson opt_json(const opt_d& v) { return v ? ojson(*v) : ojson(nullptr); }

// The parsed record as one value, to compare readings.
ojson dump(const Ss7Parsed& P) {
    ojson j;
    j["levels"] = P.levels;
    j["axes_x"] = P.axes_x;
    j["axes_y"] = P.axes_y;
    // The parts are joined with "|", which occurs in no level or axis name of the fixture, so
    // distinct beams keep distinct keys.
    auto key = [](const BeamKey& k) { return k.level + "|" + k.frame + "|" + k.a1 + "|" + k.a2; };
    auto end = [](const Ss7End& e) {
        return ojson{{"t", e.t}, {"b", e.b}, {"dia_t", e.dia_t}, {"dia_b", e.dia_b}, {"gt", e.gt}, {"gb", e.gb},
                     {"dtt", opt_json(e.dtt)}, {"dtb", opt_json(e.dtb)}};
    };
    for (const auto& [k, s] : P.beam_sec.items())
        j["beam_sec"][key(k)] = {{"name", s.name}, {"b", s.b}, {"D", s.D}, {"fc", s.fc}, {"L", end(s.L)}, {"C", end(s.C)}, {"R", end(s.R)}};
    for (const auto& [k, m] : P.beam_mem.items())
        j["beam_mem"][key(k)] = {{"name", m.name}, {"len", opt_json(m.len)}, {"rig", {m.rig.first, m.rig.second}},
                                 {"face", {opt_json(m.face.first), opt_json(m.face.second)}}};
    for (const auto& [k, g] : P.beam_geo.items())
        j["beam_geo"][key(k)] = {{"name", g.name}, {"len", opt_json(g.len)}, {"parts", g.parts},
                                 {"face", {opt_json(g.face.first), opt_json(g.face.second)}}};
    for (const auto& [k, c] : P.incl.items()) j["incl"][key(k)] = c;
    for (const auto& [k, c] : P.col_mem.items())
        j["col_mem"][k.storey + "|" + k.x + "|" + k.y] = {{"name", c.name}, {"len", opt_json(c.len)}, {"Dx", opt_json(c.Dx)},
                                                          {"Dy", opt_json(c.Dy)}, {"E", opt_json(c.E)}};
    for (const auto& [k, p] : P.nodes.items()) j["nodes"][k.level + "|" + k.x + "|" + k.y] = {p.x, p.y};
    // The last two parts are single characters, the direction and the sign, and are joined without
    // a separator: the joint 2FL X1/Y1 under negative X loading is "2FL|X1|Y1|X-".
    for (const auto& [k, g] : P.gua.items())
        j["gua"][std::get<0>(k) + "|" + std::get<1>(k) + "|" + std::get<2>(k) + "|" + std::get<3>(k) + std::get<4>(k)] = g;
    // This key has no sign, unlike the one above, because one record holds both loading directions
    // under "pos" and "neg".
    for (const auto& [k, s] : P.short_.items())
        j["short"][std::get<0>(k) + "|" + std::get<1>(k) + "|" + std::get<2>(k) + "|" + std::get<3>(k)] = s;
    // The section lists are part of the comparison too, so a title that one encoding fails to
    // recognise shows up even where the records happen to agree.
    j["missing"] = P.missing;
    j["found"] = P.found;
    return j;
}

// Starts from decoded text and so bypasses file access and decoding; the name serves as the file
// name in error messages.
Ss7Parsed parse_one(const std::string& text, const std::string& name = "a.csv") { return parse_texts({{name, text}}); }

// ---- the dialect ----------------------------------------------------------------------------

struct CsvCase {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> rows;
    // The 1-based file line on which each row starts, one entry per row; the test indexes it
    // together with rows, so both must have the same length.
    std::vector<long> lines;
};

const CsvCase kCsv[] = {
    {"plain cells, LF", "a,b\nc\n", {{"a", "b"}, {"c"}}, {1, 2}},
    {"CRLF and a last line without end", "a,b\r\nc", {{"a", "b"}, {"c"}}, {1, 2}},
    {"CR alone ends a line", "a\rb\r", {{"a"}, {"b"}}, {1, 2}},
    {"empty line is a row without cells", "a\n\nb\n", {{"a"}, {}, {"b"}}, {1, 2, 3}},
    {"empty cells kept", ",,\n", {{"", "", ""}}, {1}},
    {"quoted comma and doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}, {1}},
    {"quoted cell across lines, the next row numbered after it", "\"x\r\ny\",z\r\nw\r\n", {{"x\r\ny", "z"}, {"w"}}, {1, 3}},
    {"a quote inside an unquoted cell is kept", "ab\"c,d\n", {{"ab\"c", "d"}}, {1}},
    {"text after a closing quote joins the cell", "\"ab\"cd,e\n", {{"abcd", "e"}}, {1}},
};

class Csv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(Csv, ReadsTheSpreadsheetDialect) {
    const auto& c = GetParam();
    const auto rows = read_csv(c.text, "t.csv");
    // Fatal, because the loop below indexes the expected rows and lines by the position of the row
    // read.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cells, c.rows[i]) << i;
        EXPECT_EQ(rows[i].line, c.lines[i]) << i;
    }
}
INSTANTIATE_TEST_SUITE_P(Ss7, Csv, ::testing::ValuesIn(kCsv));

TEST(Ss7Csv, AQuoteOpenAtTheEndIsRefusedWithItsLineNotSwallowed) {
    const std::string msg = error_of([] { read_csv("a,b\nc,\"open\nd,e\nf\n", "x.csv"); });
    EXPECT_EQ(msg, "x.csv の 2 行目：引用符 \" で始まるセルがファイルの終わりまで閉じていません");
}

TEST(Ss7Csv, ACellOverTheLimitIsRefused) {
    // The limit counts characters, not bytes: 131,072 three-byte characters still read.
    std::string ok;
    // Each character takes 3 bytes in UTF-8, so the cell is 393,216 bytes long, and a limit
    // applied to bytes would refuse it.
    for (size_t i = 0; i < SS7_MAX_CELL_CHARS; ++i) ok += "梁";
    EXPECT_EQ(read_csv("a," + ok + "\n", "x.csv").at(0).cells.at(1).size(), ok.size());
    // One more character makes 131,073, just past the limit. The long cell stands on the second
    // line to show that the line is counted here as well.
    const std::string msg = error_of([&] { read_csv("a\nb," + ok + "x\n", "x.csv"); });
    EXPECT_EQ(msg, "x.csv の 2 行目：セルが 131072 文字を超えています");
}

TEST(Ss7Csv, AFileOverTheLimitIsRefusedBeforeReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(SS7_MAX_FILE_BYTES + 1));  // sparse: no 256 MB written
    f.close();
    // The path holds the temporary directory, but the message is expected to carry the bare file
    // name.
    EXPECT_EQ(error_of([&] { read_csv_file(path); }), "big.csv：ファイルが 256 MB を超えています");
    // Only the start of this message is compared; what follows the opening bracket is left open.
    EXPECT_NE(error_of([&] { read_csv_file(dir.filePath("none.csv")); }).find("none.csv：ファイルが見つかりません（"), std::string::npos);
}

// ---- decoding -------------------------------------------------------------------------------

TEST(Ss7Decode, Utf8WithOrWithoutBomElseCp932ElseReplacement) {
    const std::string text = "髙①,梁\n";
    Ss7Encoding used;
    // The result equals the text without its mark: were the mark kept, it would become part of the
    // first cell.
    EXPECT_EQ(decode_ss7("\xEF\xBB\xBF" + text, &used), text);
    EXPECT_EQ(used, Ss7Encoding::Utf8);
    EXPECT_EQ(decode_ss7(text, &used), text);
    EXPECT_EQ(used, Ss7Encoding::Utf8);
    const std::string sj = ss7fix::to_cp932(text);
    ASSERT_EQ(sj, "\xFB\xFC\x87\x40,\x97\xC0\n");  // 髙 FBFC and ① 8740 exist only in code page 932
    // The first byte, 0xFB, can start no UTF-8 sequence, so reading these bytes as UTF-8 fails and
    // the code page is used.
    EXPECT_EQ(decode_ss7(sj, &used), text);
    EXPECT_EQ(used, Ss7Encoding::Cp932);
    // 0x85 0x40 is an unassigned pair: neither UTF-8 nor code page 932, read with a replacement.
    const std::string bad = decode_ss7("\x97\xC0\x85\x40,a", &used);
    EXPECT_EQ(used, Ss7Encoding::Cp932Replaced);
    // The valid pair before the bad one is still decoded, and the check on the last two characters
    // shows that reading resumes after it: the comma survives, so the cells of the row do not
    // shift.
    EXPECT_EQ(bad.substr(0, 3), "梁");
    EXPECT_NE(bad.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(bad.substr(bad.size() - 2), ",a");
}

// ---- numbers, bars, axes --------------------------------------------------------------------

TEST(Ss7Num, CommasAndTrailingMarksDropped) {
    // The comma goes out first and the trailing mark is dropped: "1,250*" becomes 1250.
    EXPECT_EQ(_num("1,250*"), 1250.0);
    EXPECT_EQ(_num(" -3.5e2 "), -350.0);
    EXPECT_EQ(_num("12**"), 12.0);
    EXPECT_EQ(_num(""), std::nullopt);
    EXPECT_EQ(_num("abc"), std::nullopt);
    // A general number parser may accept "nan", and 1e999 lies beyond the range of a double, about
    // 1.8e308. Both must count as no number, or values that are not finite would enter the
    // records.
    EXPECT_EQ(_num("nan"), std::nullopt);
    EXPECT_EQ(_num("1e999"), std::nullopt);
}

struct BarCase {
    const char* text;
    // Counts per layer, with 0 for a layer not written: "3/2-D29" gives 3, 2, 0. Without a value
    // the text is no bar text, which is not an error.
    std::optional<std::array<long long, 3>> n;
    const char* dia;
    // The message as bars() throws it; the section reader puts the file, the line and the quoted
    // bar text in front, as the fault cases further down show.
    const char* error;  // nullptr: no error
};
// A text counts as bars only when digits follow the D, so "3-SD345" and "3/2-D" give nothing. Once
// the bar part is valid, a faulty count is refused instead of being skipped. The overflowing count
// has 20 digits, while the largest long long has 19.
const BarCase kBars[] = {
    {"3/2-D29", std::array<long long, 3>{3, 2, 0}, "D29", nullptr},
    {" 4-D25 ", std::array<long long, 3>{4, 0, 0}, "D25", nullptr},
    {"4/3/2-D32", std::array<long long, 3>{4, 3, 2}, "D32", nullptr},
    {"", std::nullopt, "", nullptr},
    {"-", std::nullopt, "", nullptr},
    {"3-SD345", std::nullopt, "", nullptr},
    {"3/2-D", std::nullopt, "", nullptr},
    {"3//2-D29", std::nullopt, "", "本数に空の段があります"},
    {"/3-D29", std::nullopt, "", "本数に空の段があります"},
    {"4/3/2/1-D29", std::nullopt, "", "本数が 3 段を超えています"},
    {"99999999999999999999-D29", std::nullopt, "", "本数が大きすぎます"},
};
class Bar : public ::testing::TestWithParam<BarCase> {};
TEST_P(Bar, ReadsCountsAndBarOrRefuses) {
    const auto& c = GetParam();
    // bars() throws for these cases, so there is no value to compare afterwards.
    if (c.error) {
        EXPECT_EQ(error_of([&] { bars(c.text); }), c.error);
        return;
    }
    const auto b = bars(c.text);
    // Must be fatal: the comparison below dereferences the expected counts, which exist only if
    // both sides agree.
    ASSERT_EQ(b.has_value(), c.n.has_value());
    if (b) {
        EXPECT_EQ(b->n, *c.n);
        EXPECT_EQ(b->dia, c.dia);
    }
}
INSTANTIATE_TEST_SUITE_P(Ss7, Bar, ::testing::ValuesIn(kBars));

TEST(Ss7Axes, NumberThenRestThenOtherNames) {
    // Numbers compare by value, so X2 comes before X10, and 0002 equals 2, which leaves the rest
    // to decide: "a" before "b". Names without the letter and number form follow at the end.
    EXPECT_EQ(_sort_axes({"X10", "通り", "X2a", "X1", "X2", "1", "X0002b"}),
              (std::vector<std::string>{"X1", "X2", "X2a", "X0002b", "X10", "1", "通り"}));
    // A digit run of any length sorts by value without overflow.
    EXPECT_EQ(_sort_axes({"X100000000000000000000000000000", "X99"}),
              (std::vector<std::string>{"X99", "X100000000000000000000000000000"}));
}

// ---- the small building ---------------------------------------------------------------------

TEST(Ss7Building, BomUtf8AndCp932FilesGiveEqualRecords) {
    QTemporaryDir dir;
    const std::string text = ss7fix::building();
    const std::string sj = ss7fix::to_cp932(text);
    // to_cp932 returns an empty string when the conversion fails; stopping here separates a fault
    // of the fixture from one of the reader.
    ASSERT_FALSE(sj.empty());
    const std::string p1 = write(dir, "bom.csv", "\xEF\xBB\xBF" + text);
    const std::string p2 = write(dir, "plain.csv", text);
    const std::string p3 = write(dir, "sjis.csv", sj);
    const ojson a = dump(parse({QString::fromStdString(p1)}));
    const ojson b = dump(parse({QString::fromStdString(p2)}));
    const ojson c = dump(parse({QString::fromStdString(p3)}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // Equal dumps would also result if all three readings lost these names in the same way, so two
    // names with characters special to code page 932 are checked against literals, on the reading
    // that went through it.
    EXPECT_EQ(c["col_mem"]["1F|X1|Y1"]["name"], "髙C1");
    EXPECT_EQ(c["beam_sec"]["RFL|X1|Y1|Y2"]["name"], "RG①");
}

TEST(Ss7Building, OptionalColumnsPresentOrLeftOutReadAlike) {
    ss7fix::Opts with;
    with.optional_columns = true;
    // Without the optional columns the fixture removes cells 8 to 11 of each beam row and cell 11
    // of the first row of each column, so everything to their right moves left. Equal dumps show
    // that the reader brings both layouts to the same cell positions.
    EXPECT_EQ(dump(parse_one(ss7fix::building())), dump(parse_one(ss7fix::building(with))));
}

TEST(Ss7Building, HandValues) {
    const Ss7Parsed P = parse_one(ss7fix::building());
    EXPECT_EQ(P.levels, (std::vector<std::string>{"RFL", "2FL", "1FL"}));
    EXPECT_EQ(P.axes_x, (std::vector<std::string>{"X1", "X2", "X3"}));
    EXPECT_EQ(P.axes_y, (std::vector<std::string>{"Y1", "Y2"}));
    // In the fixture's order: RFL along X and along Y, 2FL on Y1 (one beam over two spans), 2FL on
    // Y2, 2FL along Y, and 1FL; 17 in all.
    EXPECT_EQ(P.beam_sec.size(), 4u + 3u + 1u + 2u + 3u + 4u);
    // The concrete read from cell 12 after four blanks are put in at cell 8.
    const auto* rg = P.beam_sec.find({"RFL", "Y1", "X1", "X2"});
    // find() gives a null pointer for an unknown key, so the check has to stop the test before the
    // fields are read.
    ASSERT_TRUE(rg);
    EXPECT_EQ(rg->fc, "Fc30");
    EXPECT_EQ(rg->b, 400.0);
    EXPECT_EQ(rg->D, 700.0);
    // The top text "3/2-D25" fills two layers, and the bottom text "3-D25" only the first.
    EXPECT_EQ(rg->L.t, (std::array<long long, 3>{3, 2, 0}));
    EXPECT_EQ(rg->R.b, (std::array<long long, 3>{3, 0, 0}));
    EXPECT_EQ(rg->L.dia_t, "D25");
    EXPECT_EQ(rg->L.gt, "SD345");
    EXPECT_EQ(rg->L.dtt, 100.0);
    // Split beam: 6000 + 6000, the left face of the first member and the right face of the second.
    const auto* g = P.beam_geo.find({"2FL", "Y1", "X1", "X3"});
    // The two members also have faces of 300 at X2. These lie inside the joined beam, so a 300 in
    // either face below would mean that the wrong ends were taken.
    ASSERT_TRUE(g);
    EXPECT_EQ(g->len, 12000.0);
    EXPECT_EQ(g->face.first, 400.0);
    EXPECT_EQ(g->face.second, 400.0);
    EXPECT_EQ(g->parts, 2);
    const auto* m = P.beam_mem.find({"RFL", "Y2", "X2", "X3"});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->len, 8100.0);  // "8,100"
    // A member takes two rows: 200 stands in cell 16 of the first and 150 in the same cell of the
    // second.
    EXPECT_EQ(m->rig, (std::pair<double, double>{200.0, 150.0}));
    // Sizes from I and A: 10 × √(12 × 3,413,333 / 6400) = 799.99996 → 800; 10 × √(12 × 5467500 / 8100) = 900.
    const auto* c2 = P.col_mem.find({"2F", "X1", "Y1"});
    ASSERT_TRUE(c2);
    // Compared exactly, so the size must come out rounded; the unrounded root would fail here.
    EXPECT_EQ(c2->Dx, 800.0);
    EXPECT_EQ(c2->Dy, 800.0);
    EXPECT_EQ(c2->len, 3500.0);
    EXPECT_EQ(c2->E, 20500.0);
    EXPECT_EQ(P.col_mem.find({"1F", "X3", "Y2"})->Dx, 900.0);
    // Only the shifted beam leans: 7200 / √(7200² + 2100²) = 7200 / 7500.
    ASSERT_EQ(P.incl.size(), 1u);
    // The beam RFL Y2 X2–X3 is longer than its neighbours as well, but its nodes lie at X 6000 and
    // 14100 with the same Y: it is 8100 long and runs straight along its frame, so it does not
    // count as inclined.
    EXPECT_EQ(P.incl.items()[0].first, (BeamKey{"RFL", "X3", "Y1", "Y2"}));
    EXPECT_DOUBLE_EQ(P.incl.items()[0].second, 0.96);
    EXPECT_EQ(P.nodes.size(), 18u);
    // First-stage record of 2FL X2/Y1 in X: the positive and the negative row joined; the row
    // with D+L in cell 9 is no data row.
    ASSERT_EQ(P.short_.size(), 1u);
    const ojson* s = P.short_.find({"2FL", "X2", "Y1", 'X'});
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["shape"], "十字");
    EXPECT_EQ((*s)["b1"], 50.0);
    EXPECT_EQ((*s)["QAj"], 1500.0);
    // This comes from cell 0 of the negative row; in the positive row the same cell holds the
    // shape. Each of the two rows therefore supplies fields of its own to the joined record.
    EXPECT_EQ((*s)["kA"], 10.0);
    EXPECT_EQ((*s)["pos"]["QD"], 250.0);
    EXPECT_EQ((*s)["neg"]["QD"], 260.0);
    // An empty cell must stay null: a 0 would read as a calculated strength of zero.
    EXPECT_TRUE((*s)["pos"]["MyL"].is_null());
    // Two joints, each with a positive and a negative loading case.
    ASSERT_EQ(P.gua.size(), 4u);
    const ojson* gneg = P.gua.find({"2FL", "X1", "Y1", 'X', '-'});
    ASSERT_TRUE(gneg);
    EXPECT_EQ((*gneg)["mode"], "柱");
    EXPECT_EQ((*gneg)["Tu"], -900.0);
    EXPECT_EQ((*gneg)["jd"], "OK");
    EXPECT_TRUE(P.missing.empty());
    // The sections are reported under their numbered titles, not under the name= text of the file:
    // 梁剛性表 appears as 3.1.部材剛性（梁）.
    EXPECT_EQ(P.found, (std::vector<std::string>{"2.7.1.梁", "3.1.部材剛性（梁）", "3.3.部材剛性（柱）",
                                                 "2.4.節点座標（構造心）", "7.3.20.RC接合部（短期時）", "14.1.23.RC接合部"}));
}

TEST(Ss7Building, SectionsSplitOverFilesJoinInOrder) {
    // The file cut after the beam sections: the first part alone lacks 3.1 and 3.3.
    const std::string all = ss7fix::building();
    // The cut falls at the start of a name= line, so no row is split and each part begins with a
    // whole line.
    const size_t cut = all.find("name=梁剛性表");
    const Ss7Parsed one = parse_one(all);
    const Ss7Parsed first = parse_texts({{"a.csv", all.substr(0, cut)}});
    // The first part also lacks the node and joint result sections, yet these are not listed:
    // missing names required sections only. As one required section is present, the parse does not
    // throw.
    EXPECT_EQ(first.missing, (std::vector<std::string>{"3.1.部材剛性（梁）", "3.3.部材剛性（柱）"}));
    EXPECT_EQ(dump(parse_texts({{"a.csv", all.substr(0, cut)}, {"b.csv", all.substr(cut)}})), dump(one));
    // The same section in two files: the rows of both, in the order of the paths.
    const std::string extra = "name=梁部材断面情報\r\n打増し寸法\r\n<data>\r\n" +
                              ss7fix::csv_line(ss7fix::beam_sec_row("3FL", "Y1", "X1", "X2", "3G1", "400×700", "Fc30", "3-D25", "3-D25"));
    // b.csv is passed first, so 3FL leads the levels; sorting the files by name would put it last.
    const Ss7Parsed two = parse_texts({{"b.csv", extra}, {"a.csv", all}});
    EXPECT_EQ(two.levels, (std::vector<std::string>{"3FL", "RFL", "2FL", "1FL"}));
}

TEST(Ss7Building, RowsAfterASectionsEndAndOtherJointResultSectionsAreIgnored) {
    // A beam row after the blank row that ends 2.7.1 is no beam; only the first 7.3.20 section
    // is read; a guarantee section without case= is no loading case.
    std::string t = ss7fix::building();
    const std::string stray = ss7fix::csv_line(ss7fix::beam_sec_row("9FL", "Y1", "X1", "X2", "9G", "400×700", "Fc30", "3-D25", "3-D25"));
    // "stray" is the first row after the blank one that ends the beam section, so the new row
    // lands outside the section although it has the form of a valid beam.
    t.insert(t.find("stray,row"), stray);
    ss7fix::Cells p = ss7fix::sized(21);
    p[9] = "L+Ey", p[16] = "777";
    // Written with half-width brackets and for another joint and direction, so if it were read it
    // would add a second record instead of replacing the first.
    t += "name=RC接合部(短期時)Y方向\r\n<data>\r\n[RFL,X1,Y1]\r\n" + ss7fix::csv_line(p) + "\r\n";
    ss7fix::Cells g = ss7fix::sized(18);
    g[0] = "RFL", g[1] = "X1", g[2] = "Y1", g[5] = "柱";
    t += "name=RC接合部保証設計\r\n<data>\r\n" + ss7fix::csv_line(g);
    const Ss7Parsed P = parse_one(t);
    EXPECT_FALSE(P.beam_sec.contains({"9FL", "Y1", "X1", "X2"}));
    // The stray beam must not leave its level behind either: 9FL would make four.
    EXPECT_EQ(P.levels.size(), 3u);
    EXPECT_EQ(P.short_.size(), 1u);
    EXPECT_EQ(P.gua.size(), 4u);
}

TEST(Ss7Building, EstimatedInclinationWithoutNodes) {
    // Without coordinates the beam 7500 long against the usual 7200 of X? Y1–Y2 is taken as
    // inclined, cosθ = 7200 / 7500; and RFL Y2 X2–X3 (8100 against 6000) too: 6000 / 8100.
    ss7fix::Opts o;
    o.nodes = false;
    const Ss7Parsed P = parse_one(ss7fix::building(o));
    // With coordinates only the first of these two is inclined. The estimate sees lengths alone
    // and cannot tell a span that is really longer from a leaning beam, hence the second entry.
    ASSERT_EQ(P.incl.size(), 2u);
    EXPECT_DOUBLE_EQ(*P.incl.find({"RFL", "X3", "Y1", "Y2"}), 7200.0 / 7500.0);
    EXPECT_DOUBLE_EQ(*P.incl.find({"RFL", "Y2", "X2", "X3"}), 6000.0 / 8100.0);
}

TEST(Ss7Building, OnePointFivePercentLongerIsInclinedAThirdOfAPercentIsNot) {
    // Three beams between X1 and X2 at 6000 and one at 6090 (1.5 %): cosθ = 6000/6090; one at
    // 6020 (0.33 %, not beyond 1.005 × 6000) is not.
    std::string t = "name=梁剛性表\nh\n<data>\n";
    int i = 0;
    // The usual length is 6000, so the bound is 1.005 × 6000 = 6030: 6020 stays below it and 6090
    // is above. The third length belongs to frame Y3, the key expected at the end.
    for (const char* len : {"6000", "6000", "6090", "6020", "6000"}) {
        ss7fix::Cells a = ss7fix::sized(18);
        a[0] = "RFL", a[1] = "Y" + std::to_string(++i), a[2] = "X1", a[3] = "X2", a[4] = "G", a[15] = len;
        t += ss7fix::csv_line(a);
    }
    // beam_sec_row returns rows with the optional cells in place, so the header has to name 打増し寸法;
    // otherwise the reader would put in four more blanks and read the later cells in the wrong
    // places.
    t += "\nname=梁部材断面情報\n打増し寸法\n<data>\n";
    // The frames Y1 to Y5 match those of the member rows above, so each member has a section under
    // the same key.
    for (int k = 1; k <= 5; ++k)
        t += ss7fix::csv_line(ss7fix::beam_sec_row("RFL", "Y" + std::to_string(k), "X1", "X2", "G", "400×700", "Fc30", "3-D25", "3-D25"));
    const Ss7Parsed P = parse_one(t);
    ASSERT_EQ(P.incl.size(), 1u);
    EXPECT_DOUBLE_EQ(*P.incl.find({"RFL", "Y3", "X1", "X2"}), 6000.0 / 6090.0);
}

// ---- reader failures ------------------------------------------------------------------------

ss7fix::Cells beam_row(const std::string& top) {
    return ss7fix::beam_sec_row("RFL", "Y1", "X1", "X2", "G1", "400×700", "Fc30", top, "3-D25");
}

struct FaultCase {
    const char* what;
    std::string text;
    std::string message;
};

std::vector<FaultCase> faults() {
    const std::string beam_head = "name=梁部材断面情報\r\n打増し寸法\r\n<data>\r\n";
    ss7fix::Cells m1 = ss7fix::sized(18), m2 = ss7fix::sized(17);
    m1[0] = "RFL", m1[1] = "Y1", m1[2] = "X1", m1[3] = "X2", m1[15] = "6000";
    m2[16] = "150";
    ss7fix::Cells c1 = ss7fix::sized(24), c2 = ss7fix::sized(7);
    c2[6] = "x";
    c1[0] = "1F", c1[1] = "X1", c1[2] = "Y1", c1[3] = "C1", c1[7] = "100", c1[14] = "10";
    return {
        {"no required section", "name=柱部材断面情報\r\n<data>\r\n",
         "SS7 の「2.7.1.梁」「3.1.部材剛性（梁）」「3.3.部材剛性（柱）」のデータがありません"},
        {"bar text with an empty count", beam_head + ss7fix::csv_line(beam_row("3//2-D29")),
         "f.csv の 4 行目：配筋「3//2-D29」の本数に空の段があります"},
        {"bar text of four layers, after a blank header row",
         "name=梁部材断面情報\r\n打増し寸法\r\n\r\n<data>\r\n" + ss7fix::csv_line(beam_row("4/3/2/1-D29")),
         "f.csv の 5 行目：配筋「4/3/2/1-D29」の本数が 3 段を超えています"},
        {"overflowing count", beam_head + ss7fix::csv_line(beam_row("3-D25")) + ss7fix::csv_line(beam_row("9223372036854775808-D25")),
         "f.csv の 5 行目：配筋「9223372036854775808-D25」の本数が大きすぎます"},
        {"short second row of a beam group", "name=梁剛性表\r\n<data>\r\n" + ss7fix::csv_line(m1) + ss7fix::csv_line(m2),
         "f.csv の 4 行目：梁剛性表の2行目のセルが足りません（17 個、右端の値に 18 個必要）"},
        {"short second row of a column group", "name=柱剛性表\r\nφu\r\n<data>\r\n" + ss7fix::csv_line(c1) + ss7fix::csv_line(c2),
         "f.csv の 5 行目：柱剛性表の2行目のセルが足りません（7 個、Y方向の I に 8 個必要）"},
        {"quote open at the end", "name=柱剛性表\r\n<data>\r\n\"a,b\r\n\r\nname=梁剛性表\r\n",
         "f.csv の 3 行目：引用符 \" で始まるセルがファイルの終わりまで閉じていません"},
    };
}

class Fault : public ::testing::TestWithParam<FaultCase> {};
TEST_P(Fault, NamesFileAndLine) {
    // The whole message is compared, and the name passed here is the file it must give. The case
    // without a required section names no file, since that lack concerns the input as a whole.
    EXPECT_EQ(error_of([&] { parse_one(GetParam().text, "f.csv"); }), GetParam().message);
}
// ValuesIn copies the cases, so passing the temporary vector is fine.
INSTANTIATE_TEST_SUITE_P(Ss7, Fault, ::testing::ValuesIn(faults()));

TEST(Ss7Columns, ZeroOrNegativeIOrAGivesNoSize) {
    // 10 × √(12 × 100 / 12) = 100 for the good row; a negative I (√ of a negative) or A, or 0,
    // gives no size rather than NaN or a size from two negatives.
    std::string t = "name=柱剛性表\nφu\n<data>\n";
    // The fourth pair is the reason to test the signs one by one: 12 × (−100) / (−12) = 100 is
    // positive, and the formula would return a plausible size of 100.
    const std::array<std::pair<const char*, const char*>, 5> ia{
        {{"100", "12"}, {"-100", "12"}, {"100", "-12"}, {"-100", "-12"}, {"0", "12"}}};
    int k = 0;
    for (auto [I, A] : ia) {
        ss7fix::Cells c = ss7fix::sized(24);
        c[0] = "1F", c[1] = "X", c[2] = "Y1", c[3] = "C", c[7] = I, c[14] = A;
        // Gives each row its own axis, X1 to X5, so that the five columns have distinct keys and
        // none replaces another.
        c[1] += std::to_string(++k);
        t += ss7fix::csv_line(c);
    }
    const Ss7Parsed P = parse_one(t);
    ASSERT_EQ(P.col_mem.size(), 5u);
    EXPECT_EQ(P.col_mem.items()[0].second.Dx, 100.0);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(P.col_mem.items()[i].second.Dx, std::nullopt) << i;
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(P.col_mem.items()[i].second.Dy, std::nullopt) << i;
}

}  // namespace
