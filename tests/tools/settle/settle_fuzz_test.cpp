// Replays the seed corpus of settlement data files (tests/fuzz/settle) through the reader and the
// engine. A file named bad_* must be refused with a message. Any other file must be read; in it a
// case titled "NG …" must fail with a message and every other case must give a sound result.
// Mutants of the good files (cut short, one byte replaced) must give either, never a crash.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "core/data_file.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tests/support/test_support.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

QString corpus_dir() { return test::source_dir() + "/tests/fuzz/settle"; }

QStringList corpus_files() {
    QStringList files;
    for (const QFileInfo& f : QDir(corpus_dir()).entryInfoList({"*.snk"}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

// What a window could show from this result without meeting a NaN, an infinity or a broken
// invariant of the passes.
void expect_sound(const SettleResult& r, const std::string& where) {
    SCOPED_TRACE(where);
    const Cond& c = r.cond;
    for (double v : {c.B_m, c.L_m, c.Bp_m, c.Lp_m, c.n, c.A_m2, c.N_kN, c.Df_m}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(v, 0);
    }
    EXPECT_TRUE(std::isfinite(c.q_kN_m2));
    ASSERT_FALSE(r.layers.empty());
    ASSERT_LE(r.layers.size(), size_t(MAX_LAYER));
    double top = c.Df_m;
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const LayerResult& l = r.layers[i];
        EXPECT_EQ(l.k, int(i) + 2);
        EXPECT_EQ(l.top_m, top);
        EXPECT_GT(l.H_m, 0);
        EXPECT_GT(l.Es1_kN_m2, 0);
        EXPECT_GE(l.nu, 0);
        EXPECT_LE(l.nu, 0.5);
        for (double v : {l.zc_m, l.Vs_m_s, l.Es1_kN_m2, l.d, l.F1, l.F2, l.Is, l.Is1}) EXPECT_TRUE(std::isfinite(v));
        top = l.z_m;
    }
    ASSERT_GE(r.n_iter, 1);
    ASSERT_LE(r.n_iter, MAX_ITER);
    ASSERT_EQ(r.iters.size(), size_t(r.n_iter) + 1);
    EXPECT_EQ(r.converged, r.maxdiff < TOL_MM);
    if (!r.converged) {
        EXPECT_EQ(r.n_iter, MAX_ITER);
    }
    for (const Pass& p : r.iters) {
        ASSERT_EQ(p.rows.size(), r.layers.size());
        for (const PassRow& row : p.rows) {
            for (double v : {row.Es_kN_m2, row.SE_mm, row.SE1_mm, row.dc_mm, row.dm_mm}) EXPECT_TRUE(std::isfinite(v));
            EXPECT_EQ(row.ev.has_value(), p.it > 0);
            if (row.ratio) {
                EXPECT_GT(*row.ratio, 0);
                EXPECT_LE(*row.ratio, 1.0);
            }
        }
    }
    const Totals& t = r.result;
    for (double v : {t.dc_mm, t.dm_mm, t.avg_mm}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0);
    }
    EXPECT_EQ(t.kv_c_kN_m3.has_value(), t.dc_mm > 0);
    EXPECT_EQ(t.kv_m_kN_m3.has_value(), t.dm_mm > 0);
    EXPECT_EQ(t.kv_avg_kN_m3.has_value(), t.avg_mm > 0);
    for (const auto& kv : {t.kv_c_kN_m3, t.kv_m_kN_m3, t.kv_avg_kN_m3})
        if (kv) {
            EXPECT_TRUE(std::isfinite(*kv));
        }
    EXPECT_NO_THROW(dump_json(to_json(r, true), 1));
}

// A message a window or torvi-calc can show: not empty, and valid UTF-8 (the strict JSON writer
// refuses anything else).
void expect_message(const std::string& message, const std::string& where) {
    EXPECT_FALSE(message.empty()) << where;
    EXPECT_NO_THROW(dump_json(ojson(message), -1)) << where;
}

enum class Outcome { refused, read };

// Reads a file and calculates every case. Returns whether the file was read; a refusal must
// carry a message. `expect_titles` applies the NG rule of the corpus to the cases.
Outcome replay(const QString& path, bool expect_titles) {
    std::vector<ojson> cases;
    try {
        cases = read_snk(path);
    } catch (const std::exception& e) {
        expect_message(e.what(), path.toStdString());
        return Outcome::refused;
    }
    int i = 0;
    for (const ojson& c : cases) {
        const std::string title = c.value("title", ojson("")).is_string() ? c["title"].get<std::string>() : "";
        const std::string where = QFileInfo(path).fileName().toStdString() + " case " + std::to_string(i++) + " " + title;
        const bool ng = title.rfind("NG", 0) == 0;
        try {
            const SettleResult r = calculate(c);
            if (expect_titles) {
                EXPECT_FALSE(ng) << where << ": calculated without an error";
            }
            expect_sound(r, where);
        } catch (const InputError& e) {
            expect_message(e.what(), where);
            if (expect_titles) {
                EXPECT_TRUE(ng) << where << ": " << e.what();
            }
        }
    }
    return Outcome::read;
}

}  // namespace

TEST(SettleCorpus, EveryFileGivesAMessageOrSoundResults) {
    const QStringList files = corpus_files();
    ASSERT_FALSE(files.isEmpty()) << corpus_dir().toStdString();
    for (const QString& path : files) {
        const bool bad = QFileInfo(path).fileName().startsWith("bad_");
        const Outcome o = replay(path, true);
        EXPECT_EQ(o, bad ? Outcome::refused : Outcome::read) << path.toStdString();
    }
}

// Every good file cut short at many places and with single bytes replaced by characters that
// change the meaning of JSON or of a number.
TEST(SettleCorpus, MutantsOfGoodFilesGiveAMessageOrSoundResults) {
    QTemporaryDir dir;
    const QString mutant = dir.filePath("m.snk");
    const QByteArray replacements = QByteArrayLiteral("\"0-e.[]{},\xff 9");
    for (const QString& path : corpus_files()) {
        const QString name = QFileInfo(path).fileName();
        if (!name.startsWith("ok_")) continue;
        const QByteArray bytes = test::read_bytes(path);
        for (qsizetype cut = 0; cut < bytes.size(); cut += 41) {
            ASSERT_TRUE(test::write_bytes(mutant, bytes.left(cut)));
            replay(mutant, false);
        }
        for (qsizetype at = 3; at < bytes.size(); at += 29) {
            QByteArray m = bytes;
            m[at] = replacements[at % replacements.size()];
            ASSERT_TRUE(test::write_bytes(mutant, m));
            replay(mutant, false);
        }
    }
}
