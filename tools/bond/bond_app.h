#pragma once
// The bond tool window (tool key bond, data file .rcf): the form-tool frame with the bond
// engine's case, form, result tables and calculation steps.
#include <memory>
#include <optional>

#include "common/form_app.h"
#include "tools/bond/bond_calc.h"

namespace torvi::bond {

class BondApp : public FormApp {
    Q_OBJECT
public:
    explicit BondApp(QWidget* parent = nullptr);

    ojson new_case(const QString& title) override;
    std::vector<ojson> sample_cases() override;
    void build_inputs(QWidget* parent) override;
    ojson calculate(const ojson& c) override;
    form::Summary summary(const ojson& c, const ojson& r) override;
    std::vector<form::Table> result_tables(const ojson& c, const ojson& r) override;
    std::vector<form::Step> steps(const ojson& c, const ojson& r) override;
    ojson upgrade_case(const ojson& c) override;

    // The typed result of the shown case after a successful recalculation, none after an input
    // error (the report's calculations of other cases leave it as it is).
    const Result* typed_result();

private:
    // The typed result of a case: the one just calculated when the case and the limit are those
    // it was made from (the frame asks for the views right after the calculation), else afresh.
    const Result& typed(const ojson& c);
    struct Last {
        ojson input;
        double limit;
        Result result;
    };
    std::optional<Last> last_;
};

}  // namespace torvi::bond

torvi::ToolWindow* torvi_create_bond_app();
