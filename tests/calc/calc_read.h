#pragma once
// How torvi-calc reads a data file: as the tool's window reads it, refusing a file of another
// tool of the suite first. A tool whose cases the calculator takes one at a time reads the file's
// text twice: first the file's own keys (they may stand after the cases), every case checked as
// text and not built; then each case as the window reads it, calculated at once, its record kept
// in a temporary file until every case was read. So a file the window refuses gives one error
// record and no results, and memory stays at the file's text and one case.
#include <functional>
#include <optional>
#include <ostream>

#include <QString>

#include "core/data_file.h"

namespace torvi::calc {

// Writes the error record of a file that cannot be opened.
void print_open_error(std::ostream& out, const std::string& reason);

// The file read whole, or nothing after its error record was written (an unreadable file, or a
// file of another suite tool than `app`).
std::optional<ojson> read_whole(const QString& path, const char* app, std::ostream& out);

struct CaseReading {
    // The checks of the file's case list, given the file with "cases" as nulls; throws.
    std::function<void(const ojson& data)> check_list;
    // One stored case as the window keeps it (`no` counted from 1); throws.
    std::function<ojson(const ojson& stored, size_t no)> read_case;
    // The file's own values (limit, tables), read after every case was read; throws.
    std::function<void(const ojson& data)> read_values;
    // The output record of one read case.
    std::function<ojson(ojson& c)> record;
};

// Throws the input error of a case the window saved while one of its entries did not read (the
// case's record of unread entries): the window and its report show that error, not a result of
// the value the case still holds.
void refuse_unread(const ojson& c);

// Runs the two passes; returns the exit code (1 when the file was refused).
int run_cases(const QString& path, const char* app, const CaseReading& r, std::ostream& out);

}  // namespace torvi::calc
