#pragma once
// A small building as SS7 exports it, written by the tests: RFL, 2FL and 1FL on X1–X3 × Y1–Y2
// (X at 0, 6000, 12000; Y at 0, 7200), columns 2F (C2, 800 × 800, 3500 long) and 1F (髙C1,
// 900 × 900, 4000 long) at every crossing; beams RG1 (X), RG① (Y), 2G1 (X), 2G2 (Y), FG1 on
// 1FL. On 2FL frame Y1 the section list holds one beam X1–X3 that the stiffness table splits
// at X2; on RFL the node X3/Y2 stands 2100 to the right, so the beam RFL X3 Y1–Y2 is inclined
// (7500 long, cosθ = 7200/7500 = 0.96). Joint results of both SS7 design stages for a few
// joints; 2.7.5 and the optional columns (打増し寸法, φu) are left out.
#include <string>
#include <vector>

#include <unicode/ucnv.h>

namespace ss7fix {

using Cells = std::vector<std::string>;

inline std::string csv_line(const Cells& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) s += ',';
        const std::string& c = cells[i];
        if (c.find_first_of(",\"\r\n") != std::string::npos) {
            s += '"';
            for (char ch : c) s += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            s += '"';
        } else {
            s += c;
        }
    }
    return s + "\r\n";
}

inline Cells sized(size_t n) { return Cells(n, ""); }

struct Opts {
    bool optional_columns = false;  // write 打増し寸法 and φu as SS7 can
    bool nodes = true;
    bool results = true;  // 7.3.20 and 14.1.23
};

// One beam of the section list; `cells` after the optional columns are in place.
inline Cells beam_sec_row(const std::string& lv, const std::string& fr, const std::string& a1, const std::string& a2,
                          const std::string& mark, const std::string& bd, const std::string& fc, const std::string& top,
                          const std::string& bot) {
    Cells c = sized(50);
    c[0] = lv, c[1] = fr, c[2] = a1, c[3] = a2, c[4] = mark, c[5] = bd, c[12] = fc;
    for (size_t at : {14u, 26u, 38u}) {
        c[at] = top, c[at + 1] = bot, c[at + 2] = "SD345", c[at + 3] = "SD345", c[at + 4] = "100", c[at + 5] = "100";
    }
    return c;
}

inline std::string building(const Opts& o = {}) {
    std::string s = csv_line({"SS7 出力", "テスト物件"});
    // 2.7.1 beams.
    s += csv_line({"name=梁部材断面情報"});
    Cells h{"階", "フレーム", "軸", "軸", "符号", "b×D", "", "", o.optional_columns ? "打増し寸法" : "コンクリート"};
    s += csv_line(h);
    s += csv_line({"", "\"単位\"\n（mm）"});
    s += csv_line({"<data>"});
    std::vector<Cells> beams;
    for (const char* y : {"Y1", "Y2"}) {
        for (auto [a1, a2] : {std::pair{"X1", "X2"}, std::pair{"X2", "X3"}})
            beams.push_back(beam_sec_row("RFL", y, a1, a2, "RG1", "400×700", "Fc30", "3/2-D25", "3-D25"));
    }
    for (const char* x : {"X1", "X2", "X3"})
        beams.push_back(beam_sec_row("RFL", x, "Y1", "Y2", "RG①", "400×700", "Fc30", "3-D25", "3-D25"));
    beams.push_back(beam_sec_row("2FL", "Y1", "X1", "X3", "2G1", "450×800", "Fc30", "4/2-D29", "4-D29"));
    for (auto [a1, a2] : {std::pair{"X1", "X2"}, std::pair{"X2", "X3"}})
        beams.push_back(beam_sec_row("2FL", "Y2", a1, a2, "2G1", "450×800", "Fc30", "4/2-D29", "4-D29"));
    for (const char* x : {"X1", "X2", "X3"})
        beams.push_back(beam_sec_row("2FL", x, "Y1", "Y2", "2G2", "450×800", "Fc30", "4-D29", "4-D29"));
    for (const char* y : {"Y1", "Y2"})
        for (auto [a1, a2] : {std::pair{"X1", "X2"}, std::pair{"X2", "X3"}})
            beams.push_back(beam_sec_row("1FL", y, a1, a2, "FG1", "500×1500", "Fc27", "5-D29", "5-D29"));
    for (Cells c : beams) {
        if (!o.optional_columns) c.erase(c.begin() + 8, c.begin() + 12);
        s += csv_line(c);
    }
    s += "\r\n";
    s += csv_line({"stray", "row", "after", "the", "end"});

    // 3.1 beam members: the length, rigid zones and faces.
    s += csv_line({"name=梁剛性表"});
    s += csv_line({"階", "フレーム"});
    s += csv_line({"<data>"});
    auto member = [&](const std::string& lv, const std::string& fr, const std::string& a1, const std::string& a2,
                      const std::string& mark, const std::string& len, const std::string& fl, const std::string& fr_) {
        Cells a = sized(18), b = sized(18);
        a[0] = lv, a[1] = fr, a[2] = a1, a[3] = a2, a[4] = mark, a[15] = len, a[16] = "200", a[17] = fl;
        b[16] = "150", b[17] = fr_;
        s += csv_line(a);
        s += csv_line(b);
    };
    member("RFL", "Y1", "X1", "X2", "RG1", "6000", "400", "400");
    member("RFL", "Y1", "X2", "X3", "RG1", "6000", "400", "400");
    member("RFL", "Y2", "X1", "X2", "RG1", "6000", "400", "400");
    member("RFL", "Y2", "X2", "X3", "RG1", "8,100", "400", "400");
    member("RFL", "X1", "Y1", "Y2", "RG①", "7200", "400", "400");
    member("RFL", "X2", "Y1", "Y2", "RG①", "7200", "400", "400");
    member("RFL", "X3", "Y1", "Y2", "RG①", "7500", "400", "400");
    member("2FL", "Y1", "X1", "X2", "2G1", "6000", "400", "300");
    member("2FL", "Y1", "X2", "X3", "2G1", "6000", "300", "400");
    member("2FL", "Y2", "X1", "X2", "2G1", "6000", "400", "400");
    member("2FL", "Y2", "X2", "X3", "2G1", "6000", "400", "400");
    for (const char* x : {"X1", "X2", "X3"}) member("2FL", x, "Y1", "Y2", "2G2", "7200", "450", "450");
    for (const char* y : {"Y1", "Y2"}) {
        member("1FL", y, "X1", "X2", "FG1", "6000", "450", "450");
        member("1FL", y, "X2", "X3", "FG1", "6000", "450", "450");
    }
    s += csv_line({});

    // 3.3 column members: I and A give the sizes (800: A 6400, I 3,413,333; 900: A 8100,
    // I 5,467,500 in cm units).
    s += csv_line({"name=柱剛性表"});
    s += csv_line(o.optional_columns ? Cells{"階", "X軸", "Y軸", "符号", "", "", "", "", "", "", "", "φu"} : Cells{"階", "X軸"});
    s += csv_line({"<data>"});
    for (auto [st, mark, I, A, len] : {std::tuple{"2F", "C2", "3,413,333*", "6400", "3500"},
                                      std::tuple{"1F", "髙C1", "5467500", "8100", "4000"}})
        for (const char* y : {"Y1", "Y2"})
            for (const char* x : {"X1", "X2", "X3"}) {
                Cells a = sized(24), b = sized(8);
                a[0] = st, a[1] = x, a[2] = y, a[3] = mark, a[5] = "2.05E+04", a[7] = I, a[14] = A, a[23] = len;
                b[7] = I;
                if (!o.optional_columns) a.erase(a.begin() + 11);
                s += csv_line(a);
                s += csv_line(b);
            }
    s += csv_line({""});

    if (o.nodes) {
        s += csv_line({"name=節点座標（構造心）"});
        s += csv_line({"階", "X軸", "Y軸", "X", "Y", "Z"});
        s += csv_line({"<data>"});
        for (const char* lv : {"RFL", "2FL", "1FL"})
            for (auto [y, yv] : {std::pair{"Y1", "0"}, std::pair{"Y2", "7200"}})
                for (auto [x, xv] : {std::pair{"X1", "0"}, std::pair{"X2", "6000"}, std::pair{"X3", "12000"}}) {
                    const bool shifted = std::string(lv) == "RFL" && std::string(x) == "X3" && std::string(y) == "Y2";
                    s += csv_line({lv, x, y, shifted ? "14100" : xv, yv, "0"});
                }
        s += csv_line({});
    }

    if (o.results) {
        // 7.3.20 for the joint 2FL X2/Y1 in X: SS7's b1 50, QD 250 and 260.
        s += csv_line({"name=RC接合部（短期時）X方向"});
        s += csv_line({"形状"});
        s += csv_line({"<data>"});
        s += csv_line({"[2FL", "X2", "Y1]"});
        Cells p = sized(21), n = sized(21);
        p[0] = "十字", p[1] = "50", p[3] = "112.5", p[4] = "675", p[5] = "3750", p[6] = "800", p[7] = "1,500", p[9] = "L+Ex";
        p[16] = "250";
        n[0] = "10", n[1] = "50", n[3] = "112.5", n[4] = "450", n[5] = "6000", n[6] = "1", n[9] = "L-Ex", n[16] = "260";
        Cells other = sized(21);
        other[9] = "D+L";
        other[16] = "999";
        s += csv_line(p);
        s += csv_line(n);
        s += csv_line(other);
        s += csv_line({});

        // 14.1.23: column collapse at 2FL X1/Y1 in X negative; beam collapse at RFL X2/Y1
        // with Tu past the bar force by 1.95 (positive) and 1.2 (negative) slab forces.
        auto gua = [&](const char* cs, std::vector<Cells> rows) {
            s += csv_line({"name=RC接合部保証設計", std::string("case=") + cs});
            s += csv_line({"階", "X軸", "Y軸", "κ"});
            s += csv_line({"<data>"});
            for (const auto& r : rows) s += csv_line(r);
            s += csv_line({});
        };
        auto grow = [](const char* lv, const char* x, const char* y, const char* mode, const char* tu,
                       const char* tu2, const char* mb, const char* mb2, const char* hc, const char* hc2) {
            Cells r = sized(18);
            r[0] = lv, r[1] = x, r[2] = y, r[3] = "1.0", r[4] = "0.85", r[5] = mode, r[6] = hc, r[7] = hc2;
            r[8] = tu, r[9] = tu2, r[10] = mb, r[11] = mb2, r[12] = "100", r[13] = "1000", r[14] = "3000";
            r[15] = "3.00", r[16] = "1.1", r[17] = "OK";
            return r;
        };
        gua("X正加力", {grow("2FL", "X1", "Y1", "梁", "0", "0", "0", "0", "", ""),
                        grow("RFL", "X2", "Y1", "梁", "1362.33", "961.46", "500", "400", "", "")});
        gua("X負加力", {grow("2FL", "X1", "Y1", "柱", "-900", "-400", "-300", "-200", "3000", "3500"),
                        grow("RFL", "X2", "Y1", "梁", "-1208.15", "-961.46", "-500", "-400", "", "")});
    }
    return s;
}

// UTF-8 to code page 932 through ICU (the tests write the files SS7 writes on Windows).
inline std::string to_cp932(const std::string& utf8) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* u8 = ucnv_open("UTF-8", &err);
    UConverter* sj = ucnv_open("windows-31j", &err);
    std::string out(utf8.size() * 2 + 16, '\0');
    char* target = out.data();
    const char* source = utf8.data();
    ucnv_convertEx(sj, u8, &target, out.data() + out.size(), &source, utf8.data() + utf8.size(), nullptr, nullptr,
                   nullptr, nullptr, true, true, &err);
    out.resize(size_t(target - out.data()));
    ucnv_close(u8);
    ucnv_close(sj);
    return U_SUCCESS(err) ? out : std::string();
}

}  // namespace ss7fix
